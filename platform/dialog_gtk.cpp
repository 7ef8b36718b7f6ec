// The dialog record on screen through GTK (the Linux back end): a window that mirrors the
// record and feeds it the user's clicks and keys.
#include "platform/backend.h"
#include "platform/messages.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

// The dialog on screen, its window and one widget per control (null for none).
static PlatformDialog* shown;
static GtkWidget* window;
static std::vector<GtkWidget*> widgets;
// Per radio button: a hidden member of its GTK group, activated when the record has none of
// the group checked (a GTK radio group cannot otherwise show all of its buttons unchecked).
static std::vector<GtkWidget*> noneChecked;
// Those hidden members, one per group, owned here since no container holds them.
static std::vector<GtkWidget*> hiddenRadios;
// Set while the widgets are brought in line with the record, so that their signals are not
// taken for the user's clicks.
static int mirroring;
static char failure[512];

// Brings the widgets in line with the record: check states and keyboard focus.
void platformDialogMirror(const PlatformDialog* dialog)
{
    if (dialog != shown || !window) return;
    mirroring = 1;
    int count = int(dialog->layout->controls.size());
    for (int i = 0; i < count; i++) {
        uint32_t kind = dialog->layout->controls[i].style & BS_TYPEMASK;
        if ((kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON) &&
            dialog->checks[i] == BST_CHECKED)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widgets[i]), TRUE);
    }
    for (int i = 0; i < count; i++) {
        uint32_t kind = dialog->layout->controls[i].style & BS_TYPEMASK;
        if (dialog->checks[i] == BST_CHECKED) continue;
        if (kind == BS_AUTOCHECKBOX)
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widgets[i]), FALSE);
        if (kind == BS_AUTORADIOBUTTON &&
            gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widgets[i])))
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(noneChecked[i]), TRUE);
    }
    if (dialog->focus >= 0 && gtk_window_get_focus(GTK_WINDOW(window)) != widgets[dialog->focus])
        gtk_widget_grab_focus(widgets[dialog->focus]);
    mirroring = 0;
}

static int indexOfWidget(gpointer data)
{
    return GPOINTER_TO_INT(data);
}

static void onClicked(GtkButton*, gpointer data)
{
    if (mirroring || !shown) return;
    platformDialogClick(shown, shown->layout->controls[indexOfWidget(data)].id);
}

static void onToggled(GtkToggleButton* button, gpointer data)
{
    if (mirroring || !shown) return;
    int index = indexOfWidget(data);
    // A radio button switched off by GTK because another one of its group was clicked: the
    // click on the other one carries the news.
    const DialogControl& control = shown->layout->controls[index];
    if ((control.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON && !gtk_toggle_button_get_active(button))
        return;
    platformDialogClick(shown, control.id);
}

static gboolean onFocusIn(GtkWidget*, GdkEvent*, gpointer data)
{
    if (!mirroring && shown) shown->focus = indexOfWidget(data);
    return FALSE;
}

// Every navigation key goes through the record, so that tab order, groups and the default
// button follow the template rather than GTK's own ideas of them.
static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer)
{
    if (!shown) return FALSE;
    DialogKey key;
    switch (event->keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
        key = event->state & GDK_SHIFT_MASK ? DIALOG_KEY_BACKTAB : DIALOG_KEY_TAB;
        break;
    case GDK_KEY_ISO_Left_Tab: key = DIALOG_KEY_BACKTAB; break;
    case GDK_KEY_Down:
    case GDK_KEY_Right:
    case GDK_KEY_KP_Down:
    case GDK_KEY_KP_Right: key = DIALOG_KEY_NEXT; break;
    case GDK_KEY_Up:
    case GDK_KEY_Left:
    case GDK_KEY_KP_Up:
    case GDK_KEY_KP_Left: key = DIALOG_KEY_PREVIOUS; break;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: key = DIALOG_KEY_SPACE; break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: key = DIALOG_KEY_ENTER; break;
    case GDK_KEY_Escape: key = DIALOG_KEY_ESCAPE; break;
    default: return FALSE;
    }
    platformDialogKey(shown, key);
    return TRUE;
}

// The close button of the title bar.
static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer)
{
    if (shown) platformDialogCommand(shown, IDCANCEL);
    return TRUE;
}

// The window destroyed from outside (a window manager or xdotool windowclose): the same as
// the close button, and the modal run ends either way since nothing is left to click.
static void onDestroy(GtkWidget*, gpointer)
{
    window = nullptr;
    if (shown) platformDialogCommand(shown, IDCANCEL);
}

static gboolean onMap(GtkWidget* widget, GdkEvent*, gpointer)
{
    if (shown->layout->style & DS_SETFOREGROUND) {
        // Without a window manager nobody else hands out the keyboard focus, so the window
        // takes it itself. Explicitly now: presenting alone would date the request with the
        // last key seen by this process, which the X server ignores once it is older than the
        // last change of focus (a second dialog in the same process).
        gtk_window_present(GTK_WINDOW(widget));
        gdk_window_focus(gtk_widget_get_window(widget), GDK_CURRENT_TIME);
    }
    // The caption goes on only now that the window is mapped and focused: whoever finds the
    // dialog by its name can type into it at once.
    gtk_window_set_title(GTK_WINDOW(widget), shown->layout->caption);
    return FALSE;
}

// Pixels per four horizontal and per eight vertical dialog units: the average character
// width and the line height of the dialog's font, as classic dialogs measure them.
static void baseUnits(const DialogTemplate* layout, int* unitX, int* unitY)
{
    PangoLayout* text = gtk_widget_create_pango_layout(
        window, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, layout->font);
    pango_font_description_set_size(font, layout->fontSize * PANGO_SCALE);
    pango_layout_set_font_description(text, font);
    int width, height;
    pango_layout_get_pixel_size(text, &width, &height);
    pango_font_description_free(font);
    g_object_unref(text);
    *unitX = (width / 26 + 1) / 2;
    *unitY = height;
}

// The dialog's font on every widget, and buttons no taller than the template makes them.
static GtkCssProvider* dialogStyle(const DialogTemplate* layout)
{
    char css[512];
    snprintf(css, sizeof css,
             "* { font-family: \"%s\"; font-size: %dpt; }\n"
             "button { padding: 0px 4px; min-height: 0px; min-width: 0px; }\n",
             layout->font, layout->fontSize);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return provider;
}

static GtkWidget* controlWidget(const DialogControl& control, GtkWidget* none)
{
    switch (control.style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX: return gtk_check_button_new_with_label(control.text);
    case BS_AUTORADIOBUTTON:
        return gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(none), control.text);
    case BS_GROUPBOX: return gtk_frame_new(control.text);
    default: return gtk_button_new_with_label(control.text);
    }
}

// The window with one widget per control, placed in pixels, signals connected.
static void buildWindow(const DialogTemplate* layout)
{
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
    int unitX, unitY;
    baseUnits(layout, &unitX, &unitY);
    auto pixelsX = [&](int units) { return (units * unitX + 2) / 4; };
    auto pixelsY = [&](int units) { return (units * unitY + 4) / 8; };
    if (layout->style & DS_CENTER)
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    else
        gtk_window_move(GTK_WINDOW(window), pixelsX(layout->x), pixelsY(layout->y));

    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, pixelsX(layout->width), pixelsY(layout->height));
    gtk_container_add(GTK_CONTAINER(window), fixed);

    size_t count = layout->controls.size();
    widgets.assign(count, nullptr);
    noneChecked.assign(count, nullptr);
    GtkWidget* none = nullptr;
    for (size_t i = 0; i < count; i++) {
        const DialogControl& control = layout->controls[i];
        uint32_t kind = control.style & BS_TYPEMASK;
        if (control.style & WS_GROUP) none = nullptr;
        if (kind == BS_AUTORADIOBUTTON && !none) {
            none = gtk_radio_button_new(nullptr);
            g_object_ref_sink(none);
            hiddenRadios.push_back(none);
        }
        GtkWidget* widget = controlWidget(control, none);
        gpointer index = GINT_TO_POINTER(int(i));
        widgets[i] = widget;
        gtk_widget_set_size_request(widget, pixelsX(control.width), pixelsY(control.height));
        gtk_fixed_put(GTK_FIXED(fixed), widget, pixelsX(control.x), pixelsY(control.y));
        if (kind == BS_GROUPBOX) continue;
        g_signal_connect(widget, "focus-in-event", G_CALLBACK(onFocusIn), index);
        if (kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON) {
            gtk_label_set_xalign(GTK_LABEL(gtk_bin_get_child(GTK_BIN(widget))), 0.0f);
            g_signal_connect(widget, "toggled", G_CALLBACK(onToggled), index);
        } else {
            g_signal_connect(widget, "clicked", G_CALLBACK(onClicked), index);
        }
        if (kind == BS_AUTORADIOBUTTON) noneChecked[i] = none;
        if (kind == BS_DEFPUSHBUTTON) {
            gtk_widget_set_can_default(widget, TRUE);
            gtk_window_set_default(GTK_WINDOW(window), widget);
        }
    }
    g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(onMap), nullptr);
}

// Destroys the window and lets the display catch up, so the dialog is off the screen before
// the caller puts anything else there.
static void destroyWindow()
{
    if (window) gtk_widget_destroy(window);
    for (GtkWidget* hidden : hiddenRadios) {
        gtk_widget_destroy(hidden);
        g_object_unref(hidden);
    }
    hiddenRadios.clear();
    widgets.clear();
    noneChecked.clear();
    while (gtk_events_pending()) gtk_main_iteration();
    gdk_display_sync(gdk_display_get_default());
}

int platformDialogRun(const DialogTemplate* layout, PlatformDialogProc proc)
{
    // GTK would otherwise switch the C library to the user's locale, and every number printed
    // afterwards (the stopwatch lines) could come out with a decimal comma.
    static int localeKept = 0;
    if (!localeKept) gtk_disable_setlocale();
    localeKept = 1;
    if (!gtk_init_check(nullptr, nullptr)) {
        // The dialog's own caption ("ZINT") tells a user nothing: this says which window and
        // what a newcomer on a headless machine can do instead, from an unpacked archive or
        // from the source tree.
        static const char* const instead =
            ". Without a display, grobulant-render (beside grobulant) draws the production's "
            "pictures, a video or a contact sheet (see the README); in the source tree, "
            "./run.sh renders the whole production to build/grobulant.mp4";
        const char* display = getenv("DISPLAY");
        if (display)
            snprintf(failure, sizeof failure,
                     "Cannot show the setup dialog (display mode and options): cannot open "
                     "the display \"%s\"%s",
                     display, instead);
        else
            snprintf(failure, sizeof failure,
                     "Cannot show the setup dialog (display mode and options): no display "
                     "(DISPLAY is not set)%s",
                     instead);
        return DIALOG_FAILED;
    }
    GtkCssProvider* style = dialogStyle(layout);
    PlatformDialog dialog;
    buildWindow(layout);
    shown = &dialog;
    platformDialogOpen(&dialog, layout, proc);
    gtk_widget_show_all(window);
    while (!dialog.ended && window) gtk_main_iteration();
    int result = dialog.ended ? dialog.result : DIALOG_FAILED;
    if (!dialog.ended)
        snprintf(failure, sizeof failure, "The setup dialog was closed without an answer");
    platformDialogDestroy(&dialog);
    shown = nullptr;
    destroyWindow();
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(),
                                                 GTK_STYLE_PROVIDER(style));
    g_object_unref(style);
    return result;
}

const char* platformDialogFailure()
{
    return failure;
}
