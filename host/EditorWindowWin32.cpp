/*
 * Creates a framed top-level window, pumps the thread's messages, synthesises clicks and keys, and
 * reads the window's pixels back. connect() has to come before createNativeWindow(), because it
 * registers the class that the window is created from. The window carries a pointer to this
 * object's closed flag in its user data, and the window procedure reports through it that the
 * window is going. width and height are client sizes throughout; outerSize() adds the frame
 * wherever Windows wants the size of the whole window.
 */
#include "EditorWindow.h"

#include <windows.h>

//==============================================================================
/*  The Win32 form of the editor's parent window. It lives on the thread that
    opens the effect, which is the plug-in's message thread too, so
    dispatchEvents() also delivers the plug-in's own window and timer messages.
*/
namespace
{
    const wchar_t* const windowClassName = L"QuenwirthHostEditorWindow";
    // There is no sizing border, so the user cannot drag the window to a size the editor did not
    // ask for. WS_CLIPCHILDREN keeps the black background from being painted over the editor's
    // child window.
    constexpr DWORD windowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

    LRESULT CALLBACK windowProcedure (HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // The last argument of CreateWindowExW, the address of closed, arrives here and is kept
        // for later messages. Until then the user data is zero, which is why the pointer is tested
        // before use below.
        if (message == WM_NCCREATE)
        {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*> (lParam);
            SetWindowLongPtrW (hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR> (create->lpCreateParams));
        }

        // Closing only marks the window; close() ends the editor before the window goes.
        if (message == WM_CLOSE || message == WM_DESTROY)
        {
            if (auto* closed = reinterpret_cast<bool*> (GetWindowLongPtrW (hwnd, GWLP_USERDATA)))
                *closed = true;

            // DefWindowProcW answers WM_CLOSE by destroying the window, so that message stops
            // here, while WM_DESTROY goes on to it.
            if (message == WM_CLOSE)
                return 0;
        }

        return DefWindowProcW (hwnd, message, wParam, lParam);
    }

    bool registerWindowClass()
    {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof (windowClass);
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        // IDC_ARROW has a narrow or a wide type depending on UNICODE; the cast fits both to the
        // wide call.
        windowClass.hCursor = LoadCursorW (nullptr, reinterpret_cast<LPCWSTR> (IDC_ARROW));
        windowClass.hbrBackground = static_cast<HBRUSH> (GetStockObject (BLACK_BRUSH));
        windowClass.lpszClassName = windowClassName;

        // A class lives as long as the process, so a second EditorWindow finds it registered
        // already, which counts as success.
        return RegisterClassExW (&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }

    std::wstring wide (const std::string& text)
    {
        // The first call only measures, the second fills. The byte count is passed instead of -1,
        // so no terminator is included in the length; empty text measures 0 and gives an empty
        // string.
        const auto length = MultiByteToWideChar (CP_UTF8, 0, text.c_str(), (int) text.size(), nullptr, 0);
        std::wstring result ((size_t) length, L'\0');
        MultiByteToWideChar (CP_UTF8, 0, text.c_str(), (int) text.size(), result.data(), length);
        return result;
    }

    // The outer size of a window whose client area is width by height.
    SIZE outerSize (int width, int height)
    {
        // The rectangle grows outwards from the client area, so left and top turn negative. With a
        // frame of 3 at the sides and bottom and 25 at the top, 400 by 300 becomes (-3, -25, 403,
        // 303), an outer size of 406 by 328.
        RECT rect { 0, 0, width, height };
        AdjustWindowRectEx (&rect, windowStyle, FALSE, 0);
        return { rect.right - rect.left, rect.bottom - rect.top };
    }

    HWND toHandle (uintptr_t window) noexcept
    {
        return reinterpret_cast<HWND> (window);
    }
}

//==============================================================================
EditorWindow::~EditorWindow()
{
    close();
}

int EditorWindow::getNumXErrors() noexcept
{
    return 0;
}

// The display name and the preparation mean nothing to Win32 and are ignored.
bool EditorWindow::connect (const std::string&, std::string& error, Preparation)
{
    if (! registerWindowClass())
    {
        error = "cannot register the window class (error " + std::to_string (GetLastError()) + ")";
        return false;
    }

    return true;
}

bool EditorWindow::checkConnected (std::string&) const
{
    return true;
}

bool EditorWindow::createNativeWindow (const std::string& title, std::string& error)
{
    // width and height must already hold the editor's size here.
    const auto outer = outerSize (width, height);
    auto* hwnd = CreateWindowExW (0, windowClassName, wide (title).c_str(), windowStyle, 0, 0, outer.cx, outer.cy,
                                  nullptr, nullptr, GetModuleHandleW (nullptr), &closed);

    if (hwnd == nullptr)
    {
        error = "cannot create the window (error " + std::to_string (GetLastError()) + ")";
        return false;
    }

    window = reinterpret_cast<uintptr_t> (hwnd);
    ShowWindow (hwnd, SW_SHOWNORMAL);
    UpdateWindow (hwnd);
    return true;
}

void EditorWindow::dispatchNativeEvents()
{
    // The null window handle takes messages for every window of this thread, and PeekMessageW
    // returns at once when the queue is empty, so the loop does not block.
    MSG message;

    while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}

void EditorWindow::destroyNativeWindow()
{
    if (window != 0)
    {
        // DestroyWindow sends WM_DESTROY before it returns. With the pointer cleared first, the
        // host's own closing does not set closed as if the user had done it.
        SetWindowLongPtrW (toHandle (window), GWLP_USERDATA, 0);
        DestroyWindow (toHandle (window));
    }
}

bool EditorWindow::resize (int newWidth, int newHeight)
{
    if (window == 0 || newWidth <= 0 || newHeight <= 0)
        return false;

    const auto outer = outerSize (newWidth, newHeight);

    // SWP_NOMOVE makes the two zeros for the position irrelevant. The stored size changes only
    // after success, so capture() goes on reading the size the window really has.
    if (! SetWindowPos (toHandle (window), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
        return false;

    width = newWidth;
    height = newHeight;
    return true;
}

bool EditorWindow::click (int x, int y)
{
    if (window == 0)
        return false;

    // SendInput clicks wherever the cursor is, so the point is converted from client to screen
    // coordinates and the cursor moved there first. Passing press and release in one call keeps
    // other input from slipping in between; the result must be 2, the number of events accepted.
    POINT point { x, y };
    ClientToScreen (toHandle (window), &point);
    SetCursorPos (point.x, point.y);

    INPUT inputs[2] {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput (2, inputs, sizeof (INPUT)) == 2;
}

bool EditorWindow::pressKey (const std::string& keyName)
{
    if (window == 0)
        return false;

    WORD key = 0;

    if (keyName == "Return")        key = VK_RETURN;
    else if (keyName == "space")    key = VK_SPACE;
    else if (keyName == "Tab")      key = VK_TAB;
    else if (keyName.size() == 1)   key = (WORD) (VkKeyScanA (keyName[0]) & 0xff);

    if (key == 0 || key == 0xff)
        return false;

    INPUT inputs[2] {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    return SendInput (2, inputs, sizeof (INPUT)) == 2;
}

EditorWindow::Image EditorWindow::capture() const
{
    Image result;

    if (window == 0)
        return result;

    // JUCE defers its repaints to the display's vertical blank, which Wine (8.0) never reports
    // (DXGI's WaitForVBlank is a stub there), so after the first paint nothing would be drawn:
    // have everything painted now, then read the client area, the plug-in's child windows included.
    RedrawWindow (toHandle (window), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    auto* source = GetDC (toHandle (window));
    auto* target = CreateCompatibleDC (source);
    void* bits = nullptr;
    auto* bitmap = CreateDIBSection (target, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

    if (bitmap != nullptr)
    {
        auto* previous = SelectObject (target, bitmap);

        if (BitBlt (target, 0, 0, width, height, source, 0, 0, SRCCOPY))
        {
            // GDI may batch its drawing, so the copy has to be finished before the bitmap's memory
            // is read directly.
            GdiFlush();
            const auto* pixels = static_cast<const uint32_t*> (bits);
            result.width = width;
            result.height = height;
            result.argb.resize ((size_t) width * (size_t) height);

            // At 32 bits a pixel the rows have no padding, so one index runs through the whole
            // image. The top byte is undefined in this format and is replaced by full opacity:
            // 0x00336699 becomes 0xff336699.
            for (size_t i = 0; i < result.argb.size(); ++i)
                result.argb[i] = 0xff000000u | (pixels[i] & 0x00ffffffu);
        }

        // A bitmap cannot be deleted while it is selected into a device context. Deleting it also
        // frees the memory behind bits, so the pixels are copied out before this.
        SelectObject (target, previous);
        DeleteObject (bitmap);
    }

    DeleteDC (target);
    ReleaseDC (toHandle (window), source);
    return result;
}
