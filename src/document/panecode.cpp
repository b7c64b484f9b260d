#include "document/panecode.h"

#include "document/scriptliteral.h"

#include <QFile>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// %1, %2: the light and the dark theme's CSS text; %3: kLargestColouredBlock.
const char kCodeScript[] = R"JS(
(function () {
    'use strict';
    if (typeof hljs === 'undefined' || !document.body)
        return;
    var kThemes = {light: %1, dark: %2};
    var kLargest = %3;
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
        return name && hljs.getLanguage(name) ? name : null;
    }

    function colour(code) {
        if (!code.isConnected || code.classList.contains('hljs'))
            return;
        var language = languageOf(code);
        var text = code.textContent;
        if (!language || text.length > kLargest)
            return;
        // highlight.js escapes the text it is given: the result holds only its own spans.
        var result;
        try {
            result = hljs.highlight(language, text, true);
        } catch (e) {
            return;
        }
        code.innerHTML = result.value;
        code.classList.add('hljs');
    }

    var observer = null;
    if (typeof IntersectionObserver === 'function') {
        observer = new IntersectionObserver(function (entries) {
            entries.forEach(function (entry) {
                if (!entry.isIntersecting)
                    return;
                observer.unobserve(entry.target);
                colour(entry.target);
            });
        }, {rootMargin: '100% 0px'});
    }

    function schedule(root) {
        var codes = root.localName === 'code' ? [root] : root.querySelectorAll('pre > code[class]');
        var any = false;
        for (var i = 0; i < codes.length; ++i) {
            if (!languageOf(codes[i]))
                continue;
            any = true;
            if (observer)
                observer.observe(codes[i]);
            else
                colour(codes[i]);
        }
        if (any)
            chooseTheme();
    }

    // A live update replaces the body's top-level nodes and, when its style changed, the head.
    new MutationObserver(function (records) {
        records.forEach(function (record) {
            record.addedNodes.forEach(function (node) {
                if (node.nodeType === Node.ELEMENT_NODE)
                    schedule(node);
            });
        });
    }).observe(document.body, {childList: true});
    if (document.head)
        new MutationObserver(function () {
            if (shownTheme !== null) {
                shownTheme = null;
                chooseTheme();
            }
        }).observe(document.head, {childList: true});

    schedule(document.body);
})();
)JS";

} // namespace

QString highlightFolder()
{
    return QStringLiteral("/usr/share/javascript/highlight.js");
}

QString paneCodeScript(const QString &lightTheme, const QString &darkTheme)
{
    const QString folder = highlightFolder();
    const QString library = readText(folder + QStringLiteral("/highlight.min.js"));
    if (library.isEmpty())
        return {};
    const QString light = readText(folder + QStringLiteral("/styles/") + lightTheme);
    const QString dark = readText(folder + QStringLiteral("/styles/") + darkTheme);
    return library + QLatin1Char('\n')
        + QString::fromUtf8(kCodeScript)
              .arg(jsString(light), jsString(dark), QString::number(kLargestColouredBlock));
}
