/*
 * A script is built that colours code blocks in the preview pane with highlight.js. paneCodeScript
 * reads the library and two theme stylesheets from disk and joins three parts: the near-view
 * helper, the library wrapped by paneLibrary under a global name, and kCodeScript with its
 * placeholders filled. The pass registers with window.quillweaveNearView. For each block coming
 * near the view it chooses a light or dark theme from the background behind the first `pre`, then
 * colours the block in line-aligned pieces, one per message-channel task. The block's markup is
 * replaced only if its text is unchanged, and quillweaveCodeIdle reports when no block is still
 * being coloured.
 */
#include "document/panecode.h"

#include "document/panescripts.h"
#include "document/scriptliteral.h"

#include <QFile>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty string, which callers treat as "not installed".
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// %1, %2: the light and the dark theme's CSS text; %3: kLargestColouredBlock; %4:
// kColouredPiece.
const char kCodeScript[] = R"JS(
(function () {
    'use strict';
    if (!document.body || !window.quillweaveNearView)
        return;
    // highlight.js runs once the page has a code block that names a language (see
    // paneLibrary()).
    var library = window.quillweaveCodeLibrary;
    function loadLibrary() {
        if (library) {
            library();
            library = null;
        }
        return typeof hljs !== 'undefined';
    }
    var kThemes = {light: %1, dark: %2};
    var kLargest = %3;
    var kPiece = %4;
    // The code keeps the page's own look around it; the theme gives only the colours.
    var kKeepPageLook = 'pre code.hljs { background: transparent; padding: 0; display: inline;'
        + ' overflow-x: visible; }';

    var sheet = new CSSStyleSheet();
    var shownTheme = null;
    document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);

    // The lightness of what lies behind `element`: its own background or, where that is
    // transparent, its ancestors'. A page without any is white, as the engine draws it.
    function isDarkBehind(element) {
        for (var e = element; e; e = e.parentElement) {
            var parts = getComputedStyle(e).backgroundColor.match(/[\d.]+/g);
            if (parts && parts.length >= 3 && (parts.length < 4 || +parts[3] > 0))
                return 0.299 * parts[0] + 0.587 * parts[1] + 0.114 * parts[2] < 128;
        }
        return false;
    }

    function chooseTheme() {
        var sample = document.querySelector('pre') || document.body;
        var theme = isDarkBehind(sample) ? 'dark' : 'light';
        if (theme === shownTheme)
            return;
        shownTheme = theme;
        sheet.replaceSync(kThemes[theme] + '\n' + kKeepPageLook);
        document.documentElement.setAttribute('data-quillweave-code-theme', theme);
    }

    // The language a code element names, when highlight.js knows it.
    function languageOf(code) {
        var name = (code.className || '').trim().split(/\s+/)[0] || '';
        name = name.replace(/^(language|lang)-/, '');
        return name && loadLibrary() && hljs.getLanguage(name) ? name : null;
    }

    // The next piece of work as a task of its own, after what the page has to do meanwhile.
    // (Timers do not fire here: with the page's scripts off, setTimeout never calls back.)
    var later = (function () {
        var queue = [];
        var channel = new MessageChannel();
        channel.port1.onmessage = function () {
            var work = queue.shift();
            if (work)
                work();
        };
        return function (work) {
            queue.push(work);
            channel.port2.postMessage(0);
        };
    })();

    // A block is coloured in pieces of about kPiece characters, whole lines each, one piece
    // per task, highlight.js carrying its state from one piece to the next: a long block
    // never holds the page up for longer than a piece takes. The block's text is replaced
    // once, when all of it is coloured, and only when it is still the text that was coloured.
    // Blocks being coloured now; window.quillweaveCodeIdle() tells when there are none (a page
    // printed waits for it).
    var colouring = 0;
    window.quillweaveCodeIdle = function () {
        return colouring === 0;
    };

    function colour(code) {
        if (!code.isConnected || code.classList.contains('hljs') || code.quillweaveColouring)
            return;
        var language = languageOf(code);
        var text = code.textContent;
        if (!language || text.length > kLargest)
            return;
        code.quillweaveColouring = true;
        ++colouring;
        function stop() {
            code.quillweaveColouring = false;
            --colouring;
        }
        var pieces = [];
        var state;
        var at = 0;
        function step() {
            if (!code.isConnected) {
                stop();
                return;
            }
            var end = text.indexOf('\n', at + kPiece);
            end = end < 0 ? text.length : end + 1;
            var result;
            try {
                // highlight.js escapes the text it is given: the result holds only its spans.
                result = hljs.highlight(language, text.slice(at, end), true, state);
            } catch (e) {
                stop();
                return;
            }
            pieces.push(result.value);
            state = result.top;
            at = end;
            if (at < text.length) {
                later(step);
                return;
            }
            stop();
            if (code.textContent !== text)
                return;
            code.innerHTML = pieces.join('');
            code.classList.add('hljs');
        }
        step();
    }

    // The code blocks in a block of the page (the block itself when it is a `pre`).
    function codesIn(element) {
        return element.querySelectorAll('pre > code[class]');
    }

    window.quillweaveNearView.add({
        pageWants: function (body) {
            return !!body.querySelector('pre > code[class]');
        },
        wants: function (element) {
            var codes = codesIn(element);
            for (var i = 0; i < codes.length; ++i) {
                if (languageOf(codes[i]))
                    return true;
            }
            return false;
        },
        run: function (element) {
            chooseTheme();
            codesIn(element).forEach(colour);
        }
    });

    // A live update replaces the head when the page's style changed.
    if (document.head)
        new MutationObserver(function () {
            if (shownTheme !== null) {
                shownTheme = null;
                chooseTheme();
            }
        }).observe(document.head, {childList: true});
})();
)JS";

} // namespace

QString highlightFolder()
{
    // A fixed system location, so the library is found only where that package put it.
    return QStringLiteral("/usr/share/javascript/highlight.js");
}

QString paneCodeScript(const QString &lightTheme, const QString &darkTheme)
{
    const QString folder = highlightFolder();
    // The library is read whole into the script. Nothing is loaded from the network.
    const QString library = readText(folder + QStringLiteral("/highlight.min.js"));
    // Without the library there is no pass at all, so code stays plain rather than erroring in the
    // page.
    if (library.isEmpty())
        return {};
    // A missing theme file reads as empty; the pass then adopts a sheet holding only the page-look
    // rule, and the code keeps the page's colours.
    const QString light = readText(folder + QStringLiteral("/styles/") + lightTheme);
    const QString dark = readText(folder + QStringLiteral("/styles/") + darkTheme);
    // All four values go in one multi-argument arg() call, so a '%' inside the theme CSS is never
    // taken for a later placeholder. In the script, the theme is dark when the weighted sum of the
    // first opaque background's red, green and blue is under 128: rgb(40,44,52) gives about 43.7
    // (dark), while white gives 255 (light). A piece ends at the first newline at or after kPiece
    // characters, so one line longer than that is coloured as a single piece.
    return paneNearViewScript() + QLatin1Char('\n')
        + paneLibrary(QStringLiteral("quillweaveCodeLibrary"), library)
        + QString::fromUtf8(kCodeScript)
              .arg(jsString(light), jsString(dark), QString::number(kLargestColouredBlock),
                   QString::number(kColouredPiece));
}
