// The page around the program. It checks what the program needs of the browser
// before starting it, so that a visitor learns what is missing and what to do
// rather than seeing a black canvas; it downloads tankflow.wasm itself to show
// its progress; it says so when the program stops or the picture is lost; and
// it gives the program's keys to buttons for touch screens and keyboards. A
// service worker keeps the site for visits without a network.
'use strict';

const nextFrame = () => new Promise(resolve => requestAnimationFrame(resolve));
const canvas = document.getElementById('canvas');
const statusBox = document.getElementById('status');
const progress = document.getElementById('progress');

// One state at a time in the status box: English first, the Japanese line
// beside it as the page's title is; a failure offers to reload when reloading
// can help, and the first failure stays (what follows is its consequence).
function showStatus(english, japanese, {failure = false, reload = false, fraction} = {}) {
    if (statusBox.classList.contains('failure'))
        return;
    statusBox.hidden = false;
    statusBox.classList.toggle('failure', failure);
    document.getElementById('status-text').textContent = english;
    document.getElementById('status-text-ja').textContent = japanese;
    progress.hidden = failure;
    if (fraction === undefined)
        progress.removeAttribute('value');  // indeterminate
    else
        progress.value = fraction;
    document.getElementById('reload').hidden = !reload;
}

function fail(english, japanese, reload) {
    showStatus(english, japanese, {failure: true, reload: reload});
}

document.getElementById('reload').addEventListener('click', () => location.reload());

// The smallest module with a SIMD instruction (i8x16.splat, i8x16.popcnt): a
// browser that validates it runs the program's -msimd128 code.
const SIMD_MODULE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                                    65, 0, 253, 15, 253, 98, 11]);

function missingFeature() {
    const gl = document.createElement('canvas').getContext('webgl2');
    if (gl === null)
        return ['This browser does not offer WebGL 2, which tankflow draws with. Turn hardware acceleration on ' +
                'in the browser’s settings, or open the page in a current Firefox, Chrome, Edge or Safari.',
                'このブラウザでは WebGL 2 が使えません。設定でハードウェアアクセラレーションを有効にするか、' +
                '別のブラウザで開いてください。'];
    const lose = gl.getExtension('WEBGL_lose_context');
    if (lose)
        lose.loseContext();  // a context less to hold: the program makes its own
    if (typeof WebAssembly !== 'object' || !WebAssembly.validate(SIMD_MODULE))
        return ['This browser cannot run WebAssembly SIMD, which tankflow’s simulation needs. Update the ' +
                'browser, or open the page in a current Firefox, Chrome, Edge or Safari.',
                'このブラウザは WebAssembly SIMD に対応していません。ブラウザを更新するか、' +
                '別のブラウザで開いてください。'];
    return null;
}

function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1);
}

// tankflow.wasm with progress: the bytes so far, of the length the server
// gives (none when it gives none, or when it sends the file compressed).
async function download() {
    const response = await fetch('tankflow.wasm');
    if (!response.ok)
        throw new Error('tankflow.wasm: ' + response.status + ' ' + response.statusText);
    const encoded = response.headers.get('Content-Encoding');
    const total = encoded ? 0 : Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
        const {done, value} = await reader.read();
        if (done)
            break;
        chunks.push(value);
        received += value.length;
        const of = total > 0 ? ' of ' + megabytes(total) : '';
        showStatus('Downloading tankflow: ' + megabytes(received) + of + ' MB',
                   'ダウンロード中: ' + megabytes(received) + of.replace(' of ', ' / ') + ' MB',
                   {fraction: total > 0 ? Math.min(received / total, 1) : undefined});
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
    }
    return bytes;
}

async function start() {
    const missing = missingFeature();
    if (missing !== null) {
        fail(missing[0], missing[1], false);
        // Nothing to press: the program will not run here.
        for (const id of ['keys', 'buttons'])
            document.getElementById(id).hidden = true;
        return;
    }
    const binary = await download();
    showStatus('Compiling tankflow…', 'コンパイル中…');
    window.Module = {
        wasmBinary: binary.buffer,
        onAbort: what => fail('tankflow stopped: ' + what + '. Reload the page to start it again.',
                              'tankflow が停止しました。ページを再読み込みしてください。', true),
    };
    const script = document.createElement('script');
    script.src = 'tankflow.js';
    script.onerror = () => fail('tankflow.js could not be loaded. Check the connection and reload the page.',
                                'tankflow.js を読み込めませんでした。接続を確かめて再読み込みしてください。', true);
    document.body.appendChild(script);
}

// The window layer says when the program's window shows and hides. Once it
// shows, the service worker (sw.js) is registered, to keep the site for the
// next visit: not sooner, or the first visit would download the module twice
// at once, the worker's copy competing with the page's.
canvas.addEventListener('windowshown', () => {
    if (!statusBox.classList.contains('failure'))
        statusBox.hidden = true;
    if ('serviceWorker' in navigator)
        navigator.serviceWorker.register('sw.js').catch(error => console.warn('no offline copy:', error.message));
});

// The program returns only when it could not start; its message box has said
// why.
canvas.addEventListener('programended', () =>
    fail('tankflow has ended. Reload the page to start it again.',
         'tankflow は終了しました。ページを再読み込みしてください。', true));

// Anything thrown and not caught stops the program (its loop runs in the
// browser's tasks): say so rather than leave a still picture.
const uncaught = error => fail('tankflow stopped: ' + error + '. Reload the page to start it again.',
                               'tankflow が停止しました。ページを再読み込みしてください。', true);
window.addEventListener('error', event => uncaught(event.message));
window.addEventListener('unhandledrejection', event => uncaught(event.reason));

// A lost context (a reset graphics device, a phone's tab sent to the
// background) takes the device's textures and buffers with it; the program,
// like the desktop's, never expects a lost device, so the page offers a fresh
// start.
canvas.addEventListener('webglcontextlost', () =>
    fail('The picture was lost: the browser reset its graphics. Reload the page to start again.',
         'グラフィックスがリセットされ、画像が失われました。ページを再読み込みしてください。', true));

start().catch(error => fail('tankflow could not be loaded: ' + error.message + '. Check the connection and ' +
                            'reload the page.',
                            'tankflow を読み込めませんでした。接続を確かめて再読み込みしてください。', true));

// The buttons under the canvas press the program's keys, for touch screens and
// keyboards (Enter or Space on a focused button): a button held is the key
// held, and a quick tap still keeps the key down until the program has drawn
// two frames, because the program reads its keys once a frame (GetKeyState)
// and would miss a press released before it looked.
function sendKey(type, key) {
    window.dispatchEvent(new KeyboardEvent(type, {key: key, code: 'Key' + key.toUpperCase(), bubbles: true}));
}

const pressesButton = event => event.key === 'Enter' || event.key === ' ';

for (const button of document.querySelectorAll('#buttons button[data-key]')) {
    const key = button.dataset.key;
    let released = null;  // resolves once the key may go up
    const down = () => {
        if (released !== null)
            return;
        sendKey('keydown', key);
        released = nextFrame().then(nextFrame);
    };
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
    button.addEventListener('pointerdown', event => {
        event.preventDefault();
        down();
    });
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('pointerleave', up);
    // Enter and Space are the button's, not the program's keys; neither clicks it.
    button.addEventListener('keydown', event => {
        if (!pressesButton(event))
            return;
        event.preventDefault();
        event.stopPropagation();
        if (!event.repeat)
            down();
    });
    button.addEventListener('keyup', event => {
        if (!pressesButton(event))
            return;
        event.preventDefault();
        event.stopPropagation();
        up();
    });
    button.addEventListener('blur', up);
}

// Full screen: the canvas alone, its picture letterboxed at 4:3; Escape (the
// browser's) leaves it.
const fullscreenButton = document.getElementById('fullscreen');
fullscreenButton.hidden = !document.fullscreenEnabled;
fullscreenButton.addEventListener('click', () => canvas.requestFullscreen().catch(error =>
    console.warn('full screen refused:', error.message)));
