// The buttons under the canvas press the program's keys, for touch screens: a
// button held is the key held, and a quick tap still keeps the key down until
// the program has drawn two frames, because the program reads its keys once a
// frame (GetKeyState) and would miss a press released before it looked.
'use strict';

const nextFrame = () => new Promise(resolve => requestAnimationFrame(resolve));

function sendKey(type, key) {
    window.dispatchEvent(new KeyboardEvent(type, {key: key, code: 'Key' + key.toUpperCase(), bubbles: true}));
}

for (const button of document.querySelectorAll('#buttons button')) {
    const key = button.dataset.key;
    let released = null;  // resolves once the key may go up
    button.addEventListener('pointerdown', event => {
        event.preventDefault();
        if (released !== null)
            return;
        sendKey('keydown', key);
        released = nextFrame().then(nextFrame);
    });
    const up = async () => {
        if (released === null)
            return;
        const pending = released;
        await pending;
        if (released !== pending)
            return;
        released = null;
        sendKey('keyup', key);
    };
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('pointerleave', up);
}
