#include "document/panescripts.h"

#include "document/scriptliteral.h"

namespace {

// Work on the page's blocks that only the blocks the reader sees need: typesetting math now,
// colouring code maybe later. Each such pass registers with window.quillweaveNearView, which
// runs it on a block when the block comes near the view (a screen above or below it), so that a
// long page shows without waiting for all of it. A pass is {wants(element), run(element)} with
// optional pageWants(body) (a quick look at the whole page; false skips the page) and
// onBody(container) (the text right in the body or a chunk, outside any block). A block is an
// element of the body, or of a chunk of it (see kLayoutScript). The body's first kFirstBlocks
// blocks run at once, so that the first screen is done when the load ends (laying out the page
// to see what is on it would cost what this saves). Blocks a live update brings come through
// schedule(). This text is put in front of each pass's own script; the first to run defines
// the object, so the passes may run in any order.
const char kNearViewScript[] = R"JS(
window.quillweaveNearView = window.quillweaveNearView || (function () {
    'use strict';
    var kFirstBlocks = 60;
    var passes = [];

    function runSafely(pass, element) {
        // A live update may have taken it out of the page meanwhile.
        if (!element.isConnected)
            return;
        try {
            pass.run(element);
        } catch (e) {
        }
    }

    function scheduleOne(pass, element, now) {
        // Raw text that is never shown: a held chunk's HTML (see livePageText()).
        if (element.localName === 'noembed' || !pass.wants(element))
            return;
        if (now || !pass.observer)
            runSafely(pass, element);
        else
            pass.observer.observe(element);
    }

    function isChunk(node) {
        return !!window.quillweaveIsChunk && window.quillweaveIsChunk(node);
    }

    function scheduleBody(pass, body, allNow) {
        if (pass.pageWants && !pass.pageWants(body))
            return;
        if (pass.onBody)
            pass.onBody(body);
        var count = 0;
        for (var child = body.firstElementChild; child; child = child.nextElementSibling) {
            if (!isChunk(child)) {
                scheduleOne(pass, child, allNow || count++ < kFirstBlocks);
                continue;
            }
            if (pass.onBody)
                pass.onBody(child);
            for (var block = child.firstElementChild; block; block = block.nextElementSibling)
                scheduleOne(pass, block, allNow || count++ < kFirstBlocks);
        }
    }

    return {
        add: function (pass) {
            if (typeof IntersectionObserver === 'function') {
                pass.observer = new IntersectionObserver(function (entries) {
                    entries.forEach(function (entry) {
                        if (!entry.isIntersecting)
                            return;
                        pass.observer.unobserve(entry.target);
                        runSafely(pass, entry.target);
                    });
                }, {rootMargin: '100% 0px'});
            }
            passes.push(pass);
            if (document.body) {
                try {
                    scheduleBody(pass, document.body);
                } catch (e) {
                }
            }
        },
        // Every pass on every block of the page now, near the view or not, and no more
        // waiting for the view: for a page that is printed rather than read (it has no view).
        runAll: function () {
            passes.forEach(function (pass) {
                if (pass.observer)
                    pass.observer.disconnect();
                pass.observer = null;
                if (document.body) {
                    try {
                        scheduleBody(pass, document.body, true);
                    } catch (e) {
                    }
                }
            });
        },
        // A top-level block just put into the page: each pass now or when it comes near.
        schedule: function (element, now) {
            if (!element || element.nodeType !== Node.ELEMENT_NODE)
                return;
            passes.forEach(function (pass) {
                try {
                    scheduleOne(pass, element, now);
                } catch (e) {
                }
            });
        }
    };
})();
)JS";

// Typesets the math the converters leave in the page as text: inline \( ... \) and display
// \[ ... \]. Dollar signs are not math delimiters here: both converters turn $...$ math into the
// bracket forms, and a "$5" in ordinary text must stay as it is. Code, preformatted text, SVG
// and MathML are left alone. KaTeX refuses pages in quirks mode (no doctype); the converters
// always write one.
//
// A document comes from anywhere, so no formula may hang the page or stop the rest:
// - each formula is typeset on its own, and whatever it throws (a TeX error, a RangeError from
//   thousands of nested braces) makes only that formula show as its source, in red, with the
//   reason as its tooltip;
// - a formula may not define macros (\def, \gdef, \edef, \let, \newcommand, ...): a few
//   kilobytes of such definitions expand to millions of tokens under any expansion limit. Each
//   formula gets a fresh macro table that refuses them, so nothing carries from one formula to
//   the next; KaTeX's own bookkeeping entries, whose names hold an "@", pass;
// - a formula has a time budget, checked at each macro lookup (KaTeX makes one per token it
//   reads), and at most kMaxExpand macro expansions.
// A long page's blocks are typeset as they come near the view (a pass of kNearViewScript).
// KaTeX's stylesheet (and through it its fonts) is linked only into pages that show math.
const char kMathScript[] = R"JS(
(function () {
    'use strict';
    if (!window.quillweaveNearView)
        return;
    // KaTeX runs once the page has a formula to typeset (see paneLibrary()).
    var library = window.quillweaveMathLibrary;
    function loadLibrary() {
        if (library) {
            library();
            library = null;
        }
    }
    var kBudgetMs = 250;
    var kMaxExpand = 300;
    var kErrorColor = '#cc0000';
    var kSkipped = {script: 1, noscript: 1, noembed: 1, style: 1, textarea: 1, pre: 1, code: 1,
                    option: 1, svg: 1, math: 1};
    var kCssUrl = %1;
    var anyTypeset = false;

    function Refusal(message) {
        this.message = message;
    }

    function macroTable(deadline) {
        var lookups = 0;
        function tick() {
            if ((++lookups & 63) === 0 && performance.now() > deadline)
                throw new Refusal('This formula takes too long to typeset.');
        }
        function allow(name) {
            if (typeof name !== 'string' || name.indexOf('@') < 0)
                throw new Refusal('Macros cannot be defined in a formula here ('
                                  + String(name) + ').');
        }
        return new Proxy({}, {
            get: function (target, name, receiver) {
                tick();
                return Reflect.get(target, name, receiver);
            },
            has: function (target, name) {
                tick();
                return Reflect.has(target, name);
            },
            getOwnPropertyDescriptor: function (target, name) {
                tick();
                return Reflect.getOwnPropertyDescriptor(target, name);
            },
            set: function (target, name, value) {
                allow(name);
                target[name] = value;
                return true;
            },
            defineProperty: function (target, name, descriptor) {
                allow(name);
                return Reflect.defineProperty(target, name, descriptor);
            },
            deleteProperty: function (target, name) {
                return Reflect.deleteProperty(target, name);
            }
        });
    }

    // KaTeX's own HTML commands (\htmlClass, \htmlId, ...) are errors; the checks of LaTeX
    // faithfulness (letters of other scripts in math, \\ in display math) stay quiet, so that
    // readable formulas stay readable.
    function strictness(code) {
        return code === 'htmlExtension' ? 'error' : 'ignore';
    }

    function errorSpan(tex, reason) {
        var span = document.createElement('span');
        span.className = 'katex-error';
        span.title = reason;
        span.style.color = kErrorColor;
        span.textContent = tex;
        return span;
    }

    function formula(tex, display) {
        var span = document.createElement('span');
        try {
            loadLibrary();
            katex.render(tex, span, {
                displayMode: display,
                throwOnError: true,
                errorColor: kErrorColor,
                trust: false,
                strict: strictness,
                maxSize: 100,
                maxExpand: kMaxExpand,
                macros: macroTable(performance.now() + kBudgetMs)
            });
            anyTypeset = true;
            return span;
        } catch (e) {
            var reason;
            try {
                reason = e instanceof Refusal ? e.message : String(e);
            } catch (f) {
                reason = 'This TeX could not be read.';
            }
            return errorSpan(tex, reason);
        }
    }

    // The index of `right` closing a formula whose TeX starts at `from`: the first one outside
    // braces, a backslash taking the next character with it; -1 when the formula does not close.
    function closing(text, right, from) {
        var depth = 0;
        for (var i = from; i < text.length; ++i) {
            var c = text.charCodeAt(i);
            if (depth <= 0 && c === 92 && text.startsWith(right, i))
                return i;
            if (c === 92)
                ++i;
            else if (c === 123)
                ++depth;
            else if (c === 125)
                --depth;
        }
        return -1;
    }

    // `text` as strings and formulas ({tex, display}); from a delimiter that does not close
    // on, the rest is text.
    function pieces(text) {
        var out = [];
        var at = 0;
        var inline = text.indexOf('\\(');
        var display = text.indexOf('\\[');
        while (inline >= 0 || display >= 0) {
            var isDisplay = inline < 0 || (display >= 0 && display < inline);
            var start = isDisplay ? display : inline;
            var end = closing(text, isDisplay ? '\\]' : '\\)', start + 2);
            if (end < 0)
                break;
            if (start > at)
                out.push(text.slice(at, start));
            out.push({tex: text.slice(start + 2, end), display: isDisplay});
            at = end + 2;
            if (inline >= 0 && inline < at)
                inline = text.indexOf('\\(', at);
            if (display >= 0 && display < at)
                display = text.indexOf('\\[', at);
        }
        if (at < text.length)
            out.push(text.slice(at));
        return out;
    }

    function isTypeset(element) {
        var c = element.classList;
        return c.contains('katex') || c.contains('katex-error') || c.contains('katex-display');
    }

    // Typesets the formulas in the text below `element` (`deep`) or right in it; runs of
    // adjacent text nodes are read as one text, as the reader sees them.
    function typesetBelow(element, deep) {
        var node = element.firstChild;
        while (node) {
            if (node.nodeType !== Node.TEXT_NODE) {
                if (deep && node.nodeType === Node.ELEMENT_NODE && !kSkipped[node.localName]
                    && !isTypeset(node))
                    typesetBelow(node, true);
                node = node.nextSibling;
                continue;
            }
            var last = node;
            var text = node.nodeValue;
            while (last.nextSibling && last.nextSibling.nodeType === Node.TEXT_NODE) {
                last = last.nextSibling;
                text += last.nodeValue;
            }
            var next = last.nextSibling;
            if (text.indexOf('\\(') >= 0 || text.indexOf('\\[') >= 0) {
                var parts = pieces(text);
                if (parts.length > 1 || typeof parts[0] !== 'string') {
                    var fragment = document.createDocumentFragment();
                    parts.forEach(function (part) {
                        fragment.appendChild(typeof part === 'string'
                                                 ? document.createTextNode(part)
                                                 : formula(part.tex, part.display));
                    });
                    while (node !== last) {
                        var following = node.nextSibling;
                        element.removeChild(node);
                        node = following;
                    }
                    element.replaceChild(fragment, last);
                }
            }
            node = next;
        }
    }

    // Math the converter marked whose TeX could not even be delimited (an unclosed brace).
    function markUnreadable(root) {
        var marked = Array.prototype.slice.call(root.querySelectorAll('.math'));
        if (root.classList.contains('math'))
            marked.push(root);
        marked.forEach(function (e) {
            if (e.querySelector('.katex, .katex-error'))
                return;
            e.classList.add('katex-error');
            e.style.color = kErrorColor;
            e.title = 'This TeX could not be read.';
        });
    }

    window.quillweaveLinkMathStyle = function () {
        if (!anyTypeset || document.getElementById('quillweave-katex-css'))
            return;
        var link = document.createElement('link');
        link.id = 'quillweave-katex-css';
        link.rel = 'stylesheet';
        link.href = kCssUrl;
        (document.head || document.documentElement).appendChild(link);
    };

    function typesetNow(root) {
        // A live update may have taken it out of the page meanwhile.
        if (!root.isConnected)
            return;
        typesetBelow(root, true);
        markUnreadable(root);
        window.quillweaveLinkMathStyle();
    }

    function mayHoldMath(text) {
        return text.indexOf('\\(') >= 0 || text.indexOf('\\[') >= 0;
    }

    window.quillweaveNearView.add({
        // A page without a delimiter anywhere (most pages) costs one look at its text.
        pageWants: function (body) {
            // A held chunk's text (see livePageText()) is looked at when its nodes are made.
            for (var n = body.firstChild; n; n = n.nextSibling) {
                var first = n.nodeType === Node.ELEMENT_NODE ? n.firstElementChild : null;
                if (first && first.localName === 'noembed' && window.quillweaveIsChunk
                    && window.quillweaveIsChunk(n))
                    continue;
                if (mayHoldMath(n.textContent))
                    return true;
            }
            return false;
        },
        // Formulas right in the body, outside any block.
        onBody: function (body) {
            typesetBelow(body, false);
        },
        wants: function (element) {
            return !kSkipped[element.localName] && mayHoldMath(element.textContent);
        },
        run: typesetNow
    });
})();
)JS";

// The pane's side of a page updated in place (PreviewPane::showLive). Each part of
// topLevelParts() is the run of the page's top-level nodes (the body's, and those of its chunks
// on a long page: see kLayoutScript) from a comment of the pane's own that begins it up to the
// comment that begins the next part, or to the end of the page for the last. The pane keeps
// only these comments, one for each part, so a page of a hundred thousand parts costs the
// script a list of that many nodes and nothing for the nodes between them. An update names the
// first part that changed, how many parts go, and the parts that come in their place: the
// page's nodes from the first of them to the part after them go, and the new parts, parsed
// together into an inert template each behind a comment of this script's own, take their
// place, so that only the part being edited is parsed, laid out and painted again. Parsing
// into a template and inserting the nodes runs no script of the document: the page has
// JavaScript off for its own world, which holds for event-handler attributes too. The reader's
// place stays: the scroll position is put back after the change, and when the changed part is
// out of sight the page scrolls to it. The new nodes are typeset after the parts and the page
// agree again, so that nothing a formula does can leave them apart. When the engine made
// something else of the parts than a run of top-level nodes for each (a part that leaves an
// element open), the whole page counts as one part from then on, and the pane's next update
// replaces it whole.
//
// A large page comes with held chunks (see livePageText()): a chunk whose parts are still the
// HTML text of a hidden raw-text element. The list of parts holds the chunk's record in place
// of each of its parts' comments, and the chunk's nodes are made, the same way an update makes
// its parts' nodes, when the chunk comes near the view (an IntersectionObserver, a screen and a
// half above and below it), when an update starts or ends in it or appends to it, when scroll
// sync needs one of its headings, and when a link leads to an anchor in it (reveal()). Its math
// and code are then done as they come near the view, as on any other block.
//
// Scroll sync works by sections: section k runs from the k-th heading (0-based) to the next,
// section -1 from the top to the first heading; a place is a section and the fraction of it.
// The headings of a held chunk count, by the number written with it, before its nodes exist.
const char kLiveScript[] = R"JS(
(function () {
    var starts = [];
    var marker = 'qw' + Math.random().toString(36).slice(2);
    var kHeadings = 'h1, h2, h3, h4, h5, h6';
    // Held chunks whose nodes are not made yet, in the page's order; by chunk element too.
    var held = [];
    var heldOf = new WeakMap();
    var observer = null;
    // A held chunk's nodes were not the parts it was written with: the page is one part at the
    // next update.
    var mismatch = false;
    function isHeld(entry) {
        return !!entry && entry.quillweaveHeld === true && !entry.done;
    }
    function topOf(e) {
        var element = isHeld(e) ? e.chunk : e;
        return element.getBoundingClientRect().top + window.scrollY;
    }
    function anyHeld() {
        for (var i = 0; i < held.length; ++i) {
            if (!held[i].done)
                return true;
        }
        return false;
    }
    // The page's headings in its order, each held chunk's standing in as often as it has any.
    function headings() {
        var body = document.body;
        if (!body)
            return [];
        if (!anyHeld())
            return Array.prototype.slice.call(body.querySelectorAll(kHeadings));
        var out = [];
        for (var n = body.firstElementChild; n; n = n.nextElementSibling) {
            var h = heldOf.get(n);
            if (isHeld(h)) {
                for (var i = 0; i < h.headings; ++i)
                    out.push(h);
                continue;
            }
            if (/^h[1-6]$/.test(n.localName))
                out.push(n);
            Array.prototype.push.apply(out, n.querySelectorAll(kHeadings));
        }
        return out;
    }
    function pageEnd() {
        return Math.max(document.documentElement.scrollHeight - window.innerHeight, 0);
    }
    // The range of section k in page coordinates: [start, end).
    function section(k, hs) {
        var start = k < 0 ? 0 : topOf(hs[k]);
        var end = k + 1 < hs.length ? topOf(hs[k + 1]) : document.documentElement.scrollHeight;
        return [start, end];
    }
    // The page's top-level nodes are the body's, and those of its chunks (see kLayoutScript).
    function isChunk(node) {
        return !!window.quillweaveIsChunk && window.quillweaveIsChunk(node);
    }
    function isPlaced(node) {
        var parent = node.parentNode;
        return parent === document.body
            || (parent !== null && isChunk(parent) && parent.parentNode === document.body);
    }
    // The whole page as one part, from a comment before everything.
    function onePart() {
        var start = document.createComment(marker);
        document.body.insertBefore(start, document.body.firstChild);
        starts = [start];
    }
    // The record of `chunk` when it is a held chunk written with `pageMarker`.
    function heldRecord(chunk, pageMarker) {
        if (!isChunk(chunk))
            return null;
        var raw = chunk.firstElementChild;
        if (!raw || raw.localName !== 'noembed' || raw.nextElementSibling)
            return null;
        var words = (raw.getAttribute('data-quillweave-held') || '').split(' ');
        if (words.length !== 3 || words[0] !== pageMarker)
            return null;
        return {quillweaveHeld: true, done: false, chunk: chunk, raw: raw, marker: pageMarker,
                parts: parseInt(words[1], 10), headings: parseInt(words[2], 10)};
    }
    // Makes the nodes of held chunk `h` from its text, in place of its text.
    function make(h) {
        if (!isHeld(h))
            return;
        performance.mark('quillweave-make');
        h.done = true;
        if (observer)
            observer.unobserve(h.chunk);
        if (!h.raw.isConnected)
            return; // an update took it out of the page
        var template = document.createElement('template');
        template.innerHTML = h.raw.textContent;
        var content = template.content;
        var fresh = [];
        for (var node = content.firstChild; node; node = node.nextSibling) {
            if (node.nodeType === 8 && node.nodeValue === h.marker)
                fresh.push(node);
        }
        var blocks = Array.prototype.slice.call(content.children);
        // Out of view, the chunk goes on counting the height it was estimated at.
        var estimate = h.chunk.style.height;
        h.chunk.style.removeProperty('height');
        h.chunk.style.setProperty('contain-intrinsic-size', 'auto ' + estimate);
        h.chunk.replaceChild(content, h.raw);
        h.raw = null;
        var at = starts.indexOf(h);
        if (at >= 0) {
            if (fresh.length === h.parts) {
                for (var i = 0; i < fresh.length; ++i)
                    starts[at + i] = fresh[i];
            } else {
                mismatch = true;
            }
        }
        if (window.quillweaveNearView) {
            blocks.forEach(function (block) {
                window.quillweaveNearView.schedule(block, false);
            });
        }
        performance.measure('quillweave-make', 'quillweave-make');
    }
    // The held chunks the place of heading k and of the next one lie in, made: the section's
    // bounds are then headings, not a held chunk's top. The headings, once nothing is to make.
    function sectionHeadings(k) {
        for (;;) {
            var hs = headings();
            var at = Math.min(k(hs), hs.length - 1);
            var h = isHeld(hs[at]) ? hs[at] : isHeld(hs[at + 1]) ? hs[at + 1] : null;
            if (!h)
                return [at, hs];
            make(h);
        }
    }
    // Double quotes and ampersands as an attribute's text may have them.
    function attributeForms(value) {
        var escaped = value.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
        var forms = [value];
        if (escaped !== value)
            forms.push(escaped);
        var out = [];
        forms.forEach(function (v) {
            ['id', 'name'].forEach(function (attribute) {
                out.push(attribute + '="' + v + '"', attribute + "='" + v + "'",
                         attribute + '=' + v);
            });
        });
        return out;
    }
    function anchor(id) {
        return document.getElementById(id) || document.getElementsByName(id)[0] || null;
    }
    window.quillweaveLive = {
        // The page as written by the pane: each part behind a comment `marker`, or in a held
        // chunk written with it. False, with the page taken as one part, when the engine did
        // not make `count` parts of it.
        adopt: function (pageMarker, count) {
            performance.mark('quillweave-adopt');
            var found = [];
            var body = document.body;
            var agreed = !!body;
            // Only the comments are handed to this script, not the nodes between them.
            for (var n = body ? body.firstChild : null; n && agreed; n = n.nextSibling) {
                var h = heldRecord(n, pageMarker);
                if (h) {
                    held.push(h);
                    heldOf.set(n, h);
                    for (var i = 0; i < h.parts; ++i)
                        found.push(h);
                    continue;
                }
                if (n.nodeType === Node.COMMENT_NODE) {
                    if (n.nodeValue === pageMarker)
                        found.push(n);
                    continue;
                }
                if (n.nodeType !== Node.ELEMENT_NODE)
                    continue;
                var comments = document.createNodeIterator(n, NodeFilter.SHOW_COMMENT);
                for (var c = comments.nextNode(); c && agreed; c = comments.nextNode()) {
                    if (c.nodeValue === pageMarker) {
                        agreed = isPlaced(c);
                        found.push(c);
                    }
                }
            }
            agreed = agreed && found.length === count;
            if (agreed)
                starts = found;
            else if (body)
                onePart();
            if (held.length > 0 && typeof IntersectionObserver === 'function') {
                observer = new IntersectionObserver(function (entries) {
                    entries.forEach(function (entry) {
                        if (entry.isIntersecting)
                            make(heldOf.get(entry.target));
                    });
                }, {rootMargin: '150% 0px'});
                held.forEach(function (record) {
                    observer.observe(record.chunk);
                });
            }
            performance.measure('quillweave-adopt', 'quillweave-adopt');
            return [agreed, window.scrollY];
        },
        // False when the engine made other nodes of the new parts than a run for each: the
        // page is one part then.
        update: function (head, first, removed, parts) {
            var y = window.scrollY;
            var body = document.body;
            if (head !== null) {
                document.head.innerHTML = head;
                if (window.quillweaveLinkMathStyle)
                    window.quillweaveLinkMathStyle();
            }
            if (first + removed > starts.length) {
                onePart();
                return [false, window.scrollY];
            }
            // The held chunks the change starts and ends in, and the last chunk for parts that
            // come at the end; those between go whole.
            make(starts[first]);
            if (first + removed < starts.length)
                make(starts[first + removed]);
            else if (body.lastElementChild)
                make(heldOf.get(body.lastElementChild));
            if (mismatch) {
                mismatch = false;
                onePart();
                return [false, window.scrollY];
            }
            var template = document.createElement('template');
            var comment = '<!--' + marker + '-->';
            template.innerHTML = parts.length > 0 ? comment + parts.join(comment) : '';
            var content = template.content;
            var fresh = [];
            for (var node = content.firstChild; node; node = node.nextSibling) {
                if (node.nodeType === 8 && node.nodeValue === marker)
                    fresh.push(node);
            }
            var inserted = Array.prototype.slice.call(content.children);
            var next = first + removed < starts.length ? starts[first + removed] : null;
            if (removed > 0) {
                var begin = starts[first];
                var chunk = isChunk(begin.parentNode) ? begin.parentNode : null;
                var range = document.createRange();
                range.setStartBefore(begin);
                if (next)
                    range.setEndBefore(next);
                else
                    range.setEnd(body, body.childNodes.length);
                range.deleteContents();
                range.detach();
                // A chunk left empty would still count its estimated height while out of view.
                if (chunk && !chunk.firstChild && chunk.parentNode)
                    chunk.parentNode.removeChild(chunk);
            }
            // New nodes at the end of a chunked page go into its last chunk.
            var last = body.lastChild;
            var parent = next ? next.parentNode : last && isChunk(last) ? last : body;
            parent.insertBefore(content, next);
            var agreed = fresh.length === parts.length;
            if (agreed)
                Array.prototype.splice.apply(starts, [first, removed].concat(fresh));
            else
                onePart();
            // The first few new parts at once, as they are what is being edited; the rest, from a
            // large paste, as they come near the view.
            if (window.quillweaveNearView) {
                inserted.forEach(function (node, index) {
                    window.quillweaveNearView.schedule(node, index < 20);
                });
            }
            window.scrollTo(window.scrollX, y);
            var changed = inserted.length > 0 ? inserted[0] : null;
            if (changed && changed.isConnected) {
                var box = changed.getBoundingClientRect();
                if (box.top >= window.innerHeight || box.bottom <= 0)
                    changed.scrollIntoView({block: 'center'});
            }
            return [agreed, window.scrollY];
        },
        // The place at the top of the view, and the scroll position.
        place: function () {
            // Read again after each chunk made: the engine may keep the view on what it shows by
            // moving the scroll position.
            var found = sectionHeadings(function (hs) {
                var top = window.scrollY;
                var k = -1;
                while (k + 1 < hs.length && topOf(hs[k + 1]) <= top + 1)
                    ++k;
                return k;
            });
            var k = found[0];
            var range = section(k, found[1]);
            var y = window.scrollY;
            var fraction = range[1] > range[0] ? (y - range[0]) / (range[1] - range[0]) : 0;
            return [k, Math.min(Math.max(fraction, 0), 1), y];
        },
        scrollToPlace: function (k, fraction) {
            var found = sectionHeadings(function () {
                return k;
            });
            var range = section(found[0], found[1]);
            var y = range[0] + fraction * (range[1] - range[0]);
            window.scrollTo(window.scrollX, Math.min(Math.round(y), pageEnd()));
            return window.scrollY;
        },
        // The element of anchor `id` (by id, else by name), its held chunk made first when it is
        // in one; null when the page has none.
        reveal: function (id) {
            var found = anchor(id);
            if (found || !anyHeld())
                return found;
            var forms = attributeForms(id);
            for (var i = 0; i < held.length && !found; ++i) {
                var h = held[i];
                if (!isHeld(h) || !h.raw.isConnected)
                    continue;
                var text = h.raw.textContent;
                if (forms.some(function (form) { return text.indexOf(form) >= 0; })) {
                    make(h);
                    found = anchor(id);
                }
            }
            return found;
        }
    };
})();
)JS";

// A long page is laid out and painted only near the view: its top-level blocks are kept in
// runs of a hundred or so (a chunk: a <quillweave-chunk> element of the pane's own, starting at
// a heading where it can), and a chunk is laid out only when it comes near the view (CSS
// content-visibility), counting as a few lines a block until then and as its own height once
// it has been seen. Chunks, not single blocks: the engine still places and checks every
// skipped box at each frame, which for a hundred thousand blocks takes seconds a frame. The
// page keeps its blocks, their order and their text; only a rule of the page's own stylesheet
// that names the body as the direct parent (body > p) stops matching the blocks of a long page.
// A short page (under kLongPage blocks) is left as it is, laid out whole, its scroll height
// exact from the start.
// Nothing is laid out while the page is parsed: the engine would otherwise lay out and paint
// what it has so far at each pause of the parser, which grows with the square of the page's
// length. The page is hidden until the end script runs, once it is parsed, and then laid out
// once.
// The stylesheets are the pane's own (adopted, not in the page's DOM), so the page's own rules
// cannot see or remove them. window.quillweaveIsChunk(node) tells the other scripts of the pane
// a chunk from an element of the page.
const char kLayoutScript[] = R"JS(
(function () {
    'use strict';
    var chunks = new WeakSet();
    var chunkSheet = new CSSStyleSheet();
    chunkSheet.replaceSync('quillweave-chunk { display: block; content-visibility: auto; }');
    var hidden = new CSSStyleSheet();
    hidden.replaceSync('html { display: none !important; }');
    document.adoptedStyleSheets = [chunkSheet, hidden];
    window.quillweaveLayout = {chunks: chunks, chunkSheet: chunkSheet, hidden: hidden};
    window.quillweaveIsChunk = function (node) {
        return chunks.has(node);
    };
})();
)JS";

// A live page that the pane wrote (PreviewPane::showLive) comes in its chunks already, made
// as this script would make them (see livePageText()): the page is taken as chunked when every
// element of the body is a chunk, and the elements are registered, not made again. A page whose
// own elements are such is taken so too, which changes nothing of what it shows: the tag's rule
// gives them their lazy layout anyway.
// %1: kLongPage, %2: kChunkBlocks, %3: kLongestChunk.
const char kLayoutEndScript[] = R"JS(
(function () {
    'use strict';
    var kLongPage = %1; // top-level blocks
    var kChunkBlocks = %2; // a chunk ends before the first heading after this many blocks
    var kLongestChunk = %3; // or after this many
    var layout = window.quillweaveLayout;
    var body = document.body;
    if (!layout)
        return;
    var elements = body ? body.children : [];
    var madeAlready = elements.length > 0;
    for (var i = 0; i < elements.length && madeAlready; ++i)
        madeAlready = elements[i].localName === 'quillweave-chunk';
    if (madeAlready) {
        for (var j = 0; j < elements.length; ++j)
            layout.chunks.add(elements[j]);
    } else if (body && body.childElementCount >= kLongPage) {
        // One range for all: every change of the page updates each live range there is.
        var range = document.createRange();
        var start = body.firstChild;
        while (start) {
            var count = 0;
            // em: a block's margin, then a line and a half at least, a line for each 60
            // letters, and a line and its margin for each item of a list or row of a table
            var estimate = 0;
            var end = start;
            var node = start;
            for (; node; node = node.nextSibling) {
                if (node.nodeType === Node.ELEMENT_NODE) {
                    if (count >= kLongestChunk
                        || (count >= kChunkBlocks && /^h[1-6]$/.test(node.localName)))
                        break;
                    ++count;
                    estimate += 1 + Math.max(1.5, node.textContent.length / 40,
                                             2.5 * node.querySelectorAll('li, tr').length);
                }
                end = node;
            }
            var chunk = document.createElement('quillweave-chunk');
            layout.chunks.add(chunk);
            chunk.style.setProperty('contain-intrinsic-size',
                                    'auto ' + Math.ceil(estimate) + 'em');
            range.setStartBefore(start);
            range.setEndAfter(end);
            chunk.appendChild(range.extractContents());
            body.insertBefore(chunk, node);
            start = node;
        }
        range.detach();
    }
    document.adoptedStyleSheets = document.adoptedStyleSheets.filter(function (s) {
        return s !== layout.hidden;
    });
})();
)JS";

} // namespace

QString paneLayoutScript()
{
    return QString::fromUtf8(kLayoutScript);
}

QString paneLayoutEndScript()
{
    return QString::fromUtf8(kLayoutEndScript).arg(kLongPage).arg(kChunkBlocks).arg(kLongestChunk);
}

QString paneNearViewScript()
{
    return QString::fromUtf8(kNearViewScript);
}

QString paneLibrary(const QString &name, const QString &source)
{
    // At the top level, outside the strict mode of the pane's own scripts, as the library was
    // written to run; the engine only skims a function's text until the function is called.
    return QStringLiteral("window.%1 = function () {\n%2\n};\n").arg(name, source);
}

QString paneMathScript(const QString &katexSource, const QString &katexCssUrl)
{
    return QString::fromUtf8(kNearViewScript)
        + paneLibrary(QStringLiteral("quillweaveMathLibrary"), katexSource)
        + QString::fromUtf8(kMathScript).arg(jsString(katexCssUrl));
}

QString paneLiveScript()
{
    return QString::fromUtf8(kLiveScript);
}
