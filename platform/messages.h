// Message, key and button codes shared by the platform layer and the window and dialog
// procedures. The values are the classic desktop ones, so the procedures read like the
// production's own description of them.
#pragma once

// Window and dialog messages
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_INITDIALOG = 0x0110;
constexpr unsigned WM_COMMAND = 0x0111;

// Virtual-key codes delivered with WM_KEYDOWN
constexpr unsigned VK_PAUSE = 0x13;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_PRIOR = 0x21;
constexpr unsigned VK_NEXT = 0x22;
constexpr unsigned VK_HOME = 0x24;

// Check states of dialog buttons
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// Message box icons
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONWARNING = 0x30;
