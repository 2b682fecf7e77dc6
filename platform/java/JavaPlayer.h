#pragma once
// The engine's Java player as native code reaches it for the soft keyboard:
//
//   <kActivityClass>.currentActivity                  static field: the running activity
//   activity.<kPlayerField>                           the player
//   player.getView()                                  the player view
//   player.<kSoftInputDialogField>                    the soft-input dialog, null while closed
//   dialog.getWindow().getDecorView().getHeight()     height of the dialog's input line
//   view.getWindowVisibleDisplayFrame(Rect)           fills the visible part of the window
//
// SetUpJavaPlayer gives the Java side (JavaStandIn) such a player, for tests and the player.
#include <memory>

#include "java/JavaStandIn.h"

namespace engine {

struct JavaPlayerNames
{
    static constexpr const char* kActivityClass = "engine.player.PlayerActivity";
    static constexpr const char* kCurrentActivityField = "currentActivity";
    static constexpr const char* kPlayerClass = "engine.player.Player";
    static constexpr const char* kPlayerField = "mPlayer";
    static constexpr const char* kSoftInputDialogField = "mSoftInputDialog";
    static constexpr const char* kDialogClass = "engine.player.SoftInputDialog";
    static constexpr const char* kRectClass = "android.graphics.Rect";
};

struct JavaPlayerSetup
{
    bool hasView = true;
    bool softInputOpen = false;   // the soft-input dialog exists
    bool hasDecorView = true;     // the dialog's window has a decor view
    int inputHeight = 0;          // the decor view's height
    int visibleTop = 0;           // what getWindowVisibleDisplayFrame reports
    int visibleBottom = 1920;
};

// The objects that SetUpJavaPlayer made, for tests that change them afterwards.
struct JavaPlayerObjects
{
    std::shared_ptr<JavaInstance> activity;
    std::shared_ptr<JavaInstance> player;
    std::shared_ptr<JavaInstance> view;   // null without a view
    std::shared_ptr<JavaInstance> dialog; // null while the soft input is closed
};

// Defines the classes above (and "android.graphics.Rect" with its fields "left", "top",
// "right", "bottom" and "height()") and their objects in `java`.
JavaPlayerObjects SetUpJavaPlayer(JavaStandIn& java, const JavaPlayerSetup& setup);

} // namespace engine
