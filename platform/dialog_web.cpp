// The dialog record on a web page (the browser's back end): an HTML form built from the same
// template, placed in dialog units, that mirrors the record and feeds it the viewer's clicks
// and keys. Its answer is also the viewer's gesture the page needs before it may play sound,
// so the page's audio context is made (or woken) there.
#include "platform/backend.h"
#include "platform/messages.h"

#include <emscripten.h>

static PlatformDialog* shown;

// What the form hands the program: a click on a control, a key of the dialog's own, or the
// caption's close button, packed as kind * 65536 + value.
enum FormEvent { FORM_CLICK = 1, FORM_KEY = 2, FORM_CLOSE = 3 };

EM_JS(void, webDialogBegin, (const char* caption, const char* font, int fontSize, int width,
                             int height), {
    var page = Module.grobulant;
    var fontName = UTF8ToString(font);
    var css = fontSize + 'pt "' + fontName + '", Verdana, "DejaVu Sans", sans-serif';
    // Pixels per four horizontal and eight vertical dialog units, measured on the font as a
    // classic dialog measures them: the average letter width and the line height.
    var measure = document.createElement('canvas').getContext('2d');
    measure.font = css;
    var letters = measure.measureText('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz');
    var unitX = Math.round((letters.width / 26 + 1) / 2);
    var unitY = Math.round(fontSize * 96 / 72 * 1.2);
    var form = document.createElement('form');
    form.className = 'grobulant-dialog';
    form.style.font = css;
    page.dialog = {form: form, controls: [], events: [], wake: null, unitX: unitX, unitY: unitY};
    page.dialogOpen = true;
    var bar = document.createElement('div');
    bar.className = 'grobulant-dialog-caption';
    var title = document.createElement('span');
    title.textContent = UTF8ToString(caption);
    var close = document.createElement('button');
    close.type = 'button';
    close.className = 'grobulant-dialog-close';
    close.textContent = '\u00D7';
    close.tabIndex = -1;
    close.title = 'Close';
    bar.appendChild(title);
    bar.appendChild(close);
    var body = document.createElement('div');
    body.className = 'grobulant-dialog-body';
    body.style.width = Math.round((width * unitX + 2) / 4) + 'px';
    body.style.height = Math.round((height * unitY + 4) / 8) + 'px';
    form.appendChild(bar);
    form.appendChild(body);
    page.dialog.body = body;
    function post(kind, value) {
        // The viewer's gesture: the page may start its sound from here on.
        if (!page.audio && window.AudioContext)
            page.audio = new AudioContext({latencyHint: 'interactive'});
        if (page.audio && page.audio.state === 'suspended') page.audio.resume();
        page.dialog.events.push(kind * 65536 + value);
        if (page.dialog.wake) page.dialog.wake();
    }
    page.dialog.post = post;
    close.addEventListener('click', function() { post(3, 0); });
    var keys = {Tab: 0, ArrowDown: 2, ArrowRight: 2, ArrowUp: 3, ArrowLeft: 3, ' ': 4,
                Enter: 5, Escape: 6};
    form.addEventListener('keydown', function(event) {
        var key = keys[event.key];
        if (key === undefined) return;
        event.preventDefault();
        post(2, key === 0 && event.shiftKey ? 1 : key);
    });
    // A focused button or box would also click itself when Space comes up.
    form.addEventListener('keyup', function(event) {
        if (event.key === ' ') event.preventDefault();
    });
    form.addEventListener('submit', function(event) { event.preventDefault(); });
});

// Kinds as in the template: 0 push button, 1 default push button, 3 check box, 7 group box,
// 9 radio button.
EM_JS(void, webDialogControl, (int index, const char* text, int kind, int x, int y, int width,
                               int height), {
    var dialog = Module.grobulant.dialog;
    var element, label = UTF8ToString(text);
    if (kind === 7) {
        element = document.createElement('fieldset');
        var legend = document.createElement('legend');
        legend.textContent = label;
        element.appendChild(legend);
    } else if (kind === 3 || kind === 9) {
        element = document.createElement('label');
        var input = document.createElement('input');
        input.type = kind === 3 ? 'checkbox' : 'radio';
        input.name = 'control-' + index;
        element.appendChild(input);
        element.appendChild(document.createTextNode(label));
        element.input = input;
    } else {
        element = document.createElement('button');
        element.type = 'button';
        element.textContent = label;
        if (kind === 1) element.className = 'grobulant-default';
    }
    element.classList.add('grobulant-control');
    element.dataset.index = index;
    var px = function(units, unit, per) { return Math.round((units * unit + per / 2) / per); };
    element.style.left = px(x, dialog.unitX, 4) + 'px';
    element.style.top = px(y, dialog.unitY, 8) + 'px';
    element.style.width = px(width, dialog.unitX, 4) + 'px';
    element.style.height = px(height, dialog.unitY, 8) + 'px';
    var focusable = element.input || element;
    // The record moves the focus; the browser's own Tab order would go its own way.
    focusable.tabIndex = -1;
    if (kind !== 7) {
        element.addEventListener('click', function(event) {
            // The record decides what is checked; the mirror then shows it.
            event.preventDefault();
            dialog.post(1, index);
        });
    }
    dialog.controls[index] = element;
    dialog.body.appendChild(element);
});

EM_JS(void, webDialogShow, (), {
    var page = Module.grobulant;
    page.stage.appendChild(page.dialog.form);
});

EM_JS(void, webDialogMirror, (int index, int checked, int focused), {
    var element = Module.grobulant.dialog.controls[index];
    if (!element) return;
    // After the click's own handling is over, so the browser does not undo the check.
    setTimeout(function() {
        if (element.input) element.input.checked = !!checked;
        if (focused) (element.input || element).focus();
    }, 0);
});

EM_ASYNC_JS(int, webDialogNextEvent, (), {
    var dialog = Module.grobulant.dialog;
    if (!dialog.events.length)
        await new Promise(function(resolve) { dialog.wake = resolve; });
    dialog.wake = null;
    return dialog.events.shift();
});

EM_JS(void, webDialogRemove, (), {
    var page = Module.grobulant;
    page.dialog.form.remove();
    page.dialog = null;
    page.dialogOpen = false;
});

void platformDialogMirror(const PlatformDialog* dialog)
{
    if (dialog != shown)
        return;
    for (int i = 0; i < int(dialog->layout->controls.size()); i++)
        webDialogMirror(i, dialog->checks[i] == BST_CHECKED, dialog->focus == i);
}

static void handle(PlatformDialog* dialog, int event)
{
    int value = event & 0xFFFF;
    switch (event >> 16) {
    case FORM_CLICK:
        platformDialogClick(dialog, dialog->layout->controls[value].id);
        break;
    case FORM_KEY:
        platformDialogKey(dialog, DialogKey(value));
        break;
    case FORM_CLOSE:
        platformDialogCommand(dialog, IDCANCEL);
        break;
    }
}

int platformDialogRun(const DialogTemplate* layout, PlatformDialogProc proc)
{
    platformInitVideo();
    webDialogBegin(layout->caption, layout->font, layout->fontSize, layout->width,
                   layout->height);
    for (int i = 0; i < int(layout->controls.size()); i++) {
        const DialogControl& control = layout->controls[i];
        webDialogControl(i, control.text, int(control.style & BS_TYPEMASK), control.x, control.y,
                         control.width, control.height);
    }
    PlatformDialog dialog;
    shown = &dialog;
    webDialogShow();
    platformDialogOpen(&dialog, layout, proc);
    while (!dialog.ended)
        handle(&dialog, webDialogNextEvent());
    platformDialogDestroy(&dialog);
    shown = nullptr;
    webDialogRemove();
    return dialog.result;
}

const char* platformDialogFailure()
{
    // A page can always show its form; nothing here fails.
    return "";
}
