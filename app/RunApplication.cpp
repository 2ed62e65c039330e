// The application shell.
#include "RunApplication.h"

#include "Main.h"
#include "OrbitCamera.h"

namespace {

// "流体の対流シミュレーション tankflow"
constexpr char WindowTitle[] = "\x97\xac\x91\xcc\x82\xcc\x91\xce\x97\xac\x83V\x83~\x83\x85\x83\x8c\x81[\x83V\x83\x87\x83\x93 tankflow";
// "ウィンドウクラスの登録に失敗."
constexpr char RegisterClassFailedText[] = "\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x83N\x83\x89\x83X\x82\xcc\x93o\x98^\x82\xc9\x8e\xb8\x94s.";
// "ウィンドウの作成に失敗."
constexpr char CreateWindowFailedText[] = "\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94s.";

}  // namespace

HWND CreateApplicationWindow()
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    // CS_CLASSDC gives every window of this class one shared device context.
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = nullptr;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // By Win32 convention, a system colour index plus one stands in for a brush as the class
    // background.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = WindowClassName;
    windowClass.hIconSm = nullptr;
    // When registration fails, RunApplication returns 0 at once, before any Release or
    // UnregisterClassA.
    if (RegisterClassExA(&windowClass) == 0) {
        MessageBoxA(nullptr, RegisterClassFailedText, nullptr, MB_OK);
        return nullptr;
    }

    RECT frame{0, 0, ClientWidth, ClientHeight};
    // This grows the rectangle by the frame and title bar of WS_OVERLAPPEDWINDOW, so the client
    // area itself is ClientWidth × ClientHeight.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Integer division truncates toward zero; on a small screen x or y is negative.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    const HWND window = CreateWindowExA(0, WindowClassName, WindowTitle, WS_OVERLAPPEDWINDOW, x, y, width, height,
                                        nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        MessageBoxA(nullptr, CreateWindowFailedText, nullptr, MB_OK);
    return window;
}

int RunApplication()
{
    const HWND window = CreateApplicationWindow();
    if (window == nullptr)
        return 0;

    application.hwnd = window;
    int exitCode = 0;
    // If Init fails, the window is never shown and the loop is skipped; Release still runs and the
    // exit code stays 0.
    if (application.Init(ClientWidth, ClientHeight, true)) {
        ShowWindow(window, SW_SHOWDEFAULT);
        UpdateWindow(window);

        MSG message{};
        for (;;) {
            // PM_NOREMOVE only checks whether a message waits. GetMessageA then removes it, and
            // returns zero for the quit message, whose wParam becomes the exit code.
            if (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!GetMessageA(&message, nullptr, 0, 0)) {
                    exitCode = static_cast<int>(message.wParam);
                    break;
                }
                TranslateMessage(&message);
                DispatchMessageA(&message);
            } else if (!application.Frame()) {
                DestroyWindow(window);
            }
        }
    }

    application.Release();
    UnregisterClassA(WindowClassName, GetModuleHandleA(nullptr));
    return exitCode;
}
