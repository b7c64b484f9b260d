/*
 * Rewrites TeX math typed in a document so that it uses only the control words, environments and
 * control symbols listed here. Anything else is written as \text{...}, so it shows as typed
 * instead of being run by a TeX engine. safeTexMath reads the input once, left to right.
 * isKeptTexCommand and isKeptTexEnvironment answer its lookups by binary search over the sorted
 * tables, and appendVisible with appendAsText turns rejected source into escaped text.
 */
#include "texmath.h"

#include <algorithm>
#include <array>

namespace mmd {

namespace {

// The control words of the KaTeX the preview ships (0.16), as it defines them: its symbols,
// functions and macros, sorted (byte order) for a binary search. Left out, because in a TeX
// engine they define or expand (\def, \gdef, \edef, \xdef, \let, \futurelet, \global, \long,
// \newcommand, \renewcommand, \providecommand, \expandafter, \noexpand), reach links or files
// (\href, \url, \includegraphics), change catcodes (\verb), write to the log or terminal
// (\message, \errmessage, \show), or exist only for HTML (\htmlClass, \htmlData, \htmlId,
// \htmlStyle) or as KaTeX's internals (\TextOrMath, \DOTSB, \arraystretch, \x ...).
// \begin and \end are read with their environment's name.
// clang-format off
constexpr std::string_view kKeptCommands[] = {
    "AA", "AE", "Alpha", "And", "Bbb", "Bbbk", "Beta", "Big", "Bigg", "Biggl", "Biggm", "Biggr",
    "Bigl", "Bigm", "Bigr", "Box", "Bra", "Braket", "Bumpeq", "Cap", "Chi", "Colonapprox",
    "Coloneq", "Coloneqq", "Colonsim", "Complex", "Cup", "Dagger", "Darr", "Delta", "Diamond",
    "Doteq", "Downarrow", "Epsilon", "Eqcolon", "Eqqcolon", "Eta", "Finv", "Game", "Gamma", "H",
    "Harr", "Huge", "Im", "Iota", "Join", "KaTeX", "Kappa", "Ket", "LARGE", "LaTeX", "Lambda",
    "Large", "Larr", "Leftarrow", "Leftrightarrow", "Lleftarrow", "Longleftarrow",
    "Longleftrightarrow", "Longrightarrow", "Lrarr", "Lsh", "Mu", "N", "Nu", "O", "OE", "Omega",
    "Omicron", "Overrightarrow", "P", "Phi", "Pi", "Pr", "Psi", "R", "Rarr", "Re", "Reals",
    "Relbar", "Rho", "Rightarrow", "Rrightarrow", "Rsh", "S", "Set", "Sigma", "Subset", "Supset",
    "Tau", "TeX", "Theta", "Uarr", "Uparrow", "Updownarrow", "Upsilon", "Vdash", "Vert", "Vvdash",
    "Xi", "Z", "Zeta", "aa", "above", "acute", "ae", "alef", "alefsym", "aleph", "allowbreak",
    "alpha", "amalg", "angl", "angle", "angln", "approx", "approxcolon", "approxcoloncolon",
    "approxeq", "arccos", "arcctg", "arcsin", "arctan", "arctg", "arg", "argmax", "argmin", "ast",
    "asymp", "atop", "backepsilon", "backprime", "backsim", "backsimeq", "backslash", "bar",
    "barwedge", "bcancel", "because", "begingroup", "beta", "beth", "between", "bf", "bgroup",
    "big", "bigcap", "bigcirc", "bigcup", "bigg", "biggl", "biggm", "biggr", "bigl", "bigm",
    "bigodot", "bigoplus", "bigotimes", "bigr", "bigsqcup", "bigstar", "bigtriangledown",
    "bigtriangleup", "biguplus", "bigvee", "bigwedge", "binom", "blacklozenge", "blacksquare",
    "blacktriangle", "blacktriangledown", "blacktriangleleft", "blacktriangleright", "blue",
    "blueA", "blueB", "blueC", "blueD", "blueE", "bm", "bmod", "bold", "boldsymbol", "bot",
    "bowtie", "boxdot", "boxed", "boxminus", "boxplus", "boxtimes", "bra", "brace", "brack",
    "braket", "breve", "bull", "bullet", "bumpeq", "c", "cal", "cancel", "cap", "cdot", "cdotp",
    "cdots", "centerdot", "cfrac", "ch", "char", "check", "checkmark", "chi", "choose", "circ",
    "circeq", "circlearrowleft", "circlearrowright", "circledR", "circledS", "circledast",
    "circledcirc", "circleddash", "clap", "clubs", "clubsuit", "cnums", "colon", "colonapprox",
    "coloncolon", "coloncolonapprox", "coloncolonequals", "coloncolonminus", "coloncolonsim",
    "coloneq", "coloneqq", "colonequals", "colonminus", "colonsim", "color", "colorbox",
    "complement", "cong", "coprod", "copyright", "cos", "cosec", "cosh", "cot", "cotg", "coth",
    "cr", "csc", "ctg", "cth", "cup", "curlyeqprec", "curlyeqsucc", "curlyvee", "curlywedge",
    "curvearrowleft", "curvearrowright", "dArr", "dag", "dagger", "daleth", "darr",
    "dashleftarrow", "dashrightarrow", "dashv", "dbinom", "dblcolon", "ddag", "ddagger", "ddot",
    "ddots", "deg", "degree", "delta", "det", "dfrac", "diagdown", "diagup", "diamond",
    "diamonds", "diamondsuit", "digamma", "dim", "displaystyle", "div", "divideontimes", "dot",
    "doteq", "doteqdot", "dotplus", "dots", "dotsb", "dotsc", "dotsi", "dotsm", "dotso", "dotsx",
    "doublebarwedge", "doublecap", "doublecup", "downarrow", "downdownarrows", "downharpoonleft",
    "downharpoonright", "egroup", "ell", "empty", "emptyset", "endgroup", "enskip", "enspace",
    "epsilon", "eqcirc", "eqcolon", "eqqcolon", "eqsim", "eqslantgtr", "eqslantless",
    "equalscolon", "equalscoloncolon", "equiv", "eta", "eth", "exist", "exists", "exp",
    "fallingdotseq", "fbox", "fcolorbox", "flat", "footnotesize", "forall", "frac", "frak",
    "frown", "gamma", "gcd", "ge", "genfrac", "geq", "geqq", "geqslant", "gets", "gg", "ggg",
    "gggtr", "gimel", "gnapprox", "gneq", "gneqq", "gnsim", "goldA", "goldB", "goldC", "goldD",
    "goldE", "grave", "gray", "grayA", "grayB", "grayC", "grayD", "grayE", "grayF", "grayG",
    "grayH", "grayI", "green", "greenA", "greenB", "greenC", "greenD", "greenE", "gt",
    "gtrapprox", "gtrdot", "gtreqless", "gtreqqless", "gtrless", "gtrsim", "gvertneqq", "hArr",
    "harr", "hat", "hbar", "hbox", "hdashline", "hearts", "heartsuit", "hline", "hom",
    "hookleftarrow", "hookrightarrow", "hphantom", "hskip", "hslash", "hspace", "huge", "i",
    "idotsint", "iff", "iiiint", "iiint", "iint", "image", "imageof", "imath", "impliedby",
    "implies", "in", "inf", "infin", "infty", "injlim", "int", "intercal", "intop", "iota",
    "isin", "it", "j", "jmath", "kaBlue", "kaGreen", "kappa", "ker", "kern", "ket", "lArr",
    "lBrace", "lVert", "lambda", "land", "lang", "langle", "large", "larr", "lbrace", "lbrack",
    "lceil", "ldotp", "ldots", "le", "leadsto", "left", "leftarrow", "leftarrowtail",
    "leftharpoondown", "leftharpoonup", "leftleftarrows", "leftrightarrow", "leftrightarrows",
    "leftrightharpoons", "leftrightsquigarrow", "leftthreetimes", "leq", "leqq", "leqslant",
    "lessapprox", "lessdot", "lesseqgtr", "lesseqqgtr", "lessgtr", "lesssim", "lfloor", "lg",
    "lgroup", "lhd", "lim", "liminf", "limits", "limsup", "ll", "llap", "llbracket", "llcorner",
    "lll", "llless", "lmoustache", "ln", "lnapprox", "lneq", "lneqq", "lnot", "lnsim", "log",
    "longleftarrow", "longleftrightarrow", "longmapsto", "longrightarrow", "looparrowleft",
    "looparrowright", "lor", "lozenge", "lparen", "lq", "lrArr", "lrarr", "lrcorner", "lt",
    "ltimes", "lvert", "lvertneqq", "maltese", "mapsto", "maroonA", "maroonB", "maroonC",
    "maroonD", "maroonE", "mathbb", "mathbf", "mathbin", "mathcal", "mathchoice", "mathclap",
    "mathclose", "mathellipsis", "mathfrak", "mathinner", "mathit", "mathllap", "mathnormal",
    "mathop", "mathopen", "mathord", "mathpunct", "mathrel", "mathring", "mathrlap", "mathrm",
    "mathscr", "mathsf", "mathsterling", "mathstrut", "mathtt", "max", "measuredangle",
    "medspace", "mho", "mid", "middle", "min", "mintA", "mintB", "mintC", "minuscolon",
    "minuscoloncolon", "minuso", "mkern", "mod", "models", "mp", "mskip", "mu", "multimap",
    "nLeftarrow", "nLeftrightarrow", "nRightarrow", "nVDash", "nVdash", "nabla", "natnums",
    "natural", "ncong", "ne", "nearrow", "neg", "negmedspace", "negthickspace", "negthinspace",
    "neq", "newline", "nexists", "ngeq", "ngeqq", "ngeqslant", "ngtr", "ni", "nleftarrow",
    "nleftrightarrow", "nleq", "nleqq", "nleqslant", "nless", "nmid", "nobreak", "nobreakspace",
    "nolimits", "nonumber", "normalsize", "not", "notag", "notin", "notni", "nparallel", "nprec",
    "npreceq", "nrightarrow", "nshortmid", "nshortparallel", "nsim", "nsubseteq", "nsubseteqq",
    "nsucc", "nsucceq", "nsupseteq", "nsupseteqq", "ntriangleleft", "ntrianglelefteq",
    "ntriangleright", "ntrianglerighteq", "nu", "nvDash", "nvdash", "nwarrow", "o", "odot", "oe",
    "oiiint", "oiint", "oint", "omega", "omicron", "ominus", "operatorname",
    "operatornamewithlimits", "oplus", "orange", "ordinarycolon", "origof", "oslash", "otimes",
    "over", "overbrace", "overgroup", "overleftarrow", "overleftharpoon", "overleftrightarrow",
    "overline", "overlinesegment", "overrightarrow", "overrightharpoon", "overset", "owns",
    "parallel", "partial", "perp", "phantom", "phase", "phi", "pi", "pink", "pitchfork", "plim",
    "plusmn", "pm", "pmb", "pmod", "pod", "pounds", "prec", "precapprox", "preccurlyeq", "preceq",
    "precnapprox", "precneqq", "precnsim", "precsim", "prime", "prod", "projlim", "propto", "psi",
    "purple", "purpleA", "purpleB", "purpleC", "purpleD", "purpleE", "qquad", "quad", "r", "rArr",
    "rBrace", "rVert", "raisebox", "rang", "rangle", "rarr", "ratio", "rbrace", "rbrack", "rceil",
    "real", "reals", "red", "redA", "redB", "redC", "redD", "redE", "relax", "relbar",
    "restriction", "rfloor", "rgroup", "rhd", "rho", "right", "rightarrow", "rightarrowtail",
    "rightharpoondown", "rightharpoonup", "rightleftarrows", "rightleftharpoons",
    "rightrightarrows", "rightsquigarrow", "rightthreetimes", "risingdotseq", "rlap", "rm",
    "rmoustache", "rparen", "rq", "rrbracket", "rtimes", "rule", "rvert", "scriptscriptstyle",
    "scriptsize", "scriptstyle", "sdot", "searrow", "sec", "sect", "set", "setminus", "sf", "sh",
    "sharp", "shortmid", "shortparallel", "sigma", "sim", "simcolon", "simcoloncolon", "simeq",
    "sin", "sinh", "small", "smallfrown", "smallint", "smallsetminus", "smallsmile", "smash",
    "smile", "sout", "space", "spades", "spadesuit", "sphericalangle", "sqcap", "sqcup", "sqrt",
    "sqsubset", "sqsubseteq", "sqsupset", "sqsupseteq", "square", "ss", "stackrel", "star", "sub",
    "sube", "subset", "subseteq", "subseteqq", "subsetneq", "subsetneqq", "substack", "succ",
    "succapprox", "succcurlyeq", "succeq", "succnapprox", "succneqq", "succnsim", "succsim",
    "sum", "sup", "supe", "supset", "supseteq", "supseteqq", "supsetneq", "supsetneqq", "surd",
    "swarrow", "tag", "tan", "tanh", "tau", "tbinom", "tealA", "tealB", "tealC", "tealD", "tealE",
    "text", "textasciicircum", "textasciitilde", "textbackslash", "textbar", "textbardbl",
    "textbf", "textbraceleft", "textbraceright", "textcircled", "textcolor", "textcopyright",
    "textdagger", "textdaggerdbl", "textdegree", "textdollar", "textellipsis", "textemdash",
    "textendash", "textgreater", "textit", "textless", "textmd", "textnormal", "textquotedblleft",
    "textquotedblright", "textquoteleft", "textquoteright", "textregistered", "textrm", "textsf",
    "textsterling", "textstyle", "texttt", "textunderscore", "textup", "tfrac", "tg", "th",
    "therefore", "theta", "thetasym", "thickapprox", "thicksim", "thickspace", "thinspace",
    "tilde", "times", "tiny", "to", "top", "triangle", "triangledown", "triangleleft",
    "trianglelefteq", "triangleq", "triangleright", "trianglerighteq", "tt", "twoheadleftarrow",
    "twoheadrightarrow", "u", "uArr", "uarr", "ulcorner", "underbar", "underbrace", "undergroup",
    "underleftarrow", "underleftrightarrow", "underline", "underlinesegment", "underrightarrow",
    "underset", "unlhd", "unrhd", "uparrow", "updownarrow", "upharpoonleft", "upharpoonright",
    "uplus", "upsilon", "upuparrows", "urcorner", "utilde", "v", "vDash", "varDelta", "varGamma",
    "varLambda", "varOmega", "varPhi", "varPi", "varPsi", "varSigma", "varTheta", "varUpsilon",
    "varXi", "varepsilon", "varinjlim", "varkappa", "varliminf", "varlimsup", "varnothing",
    "varphi", "varpi", "varprojlim", "varpropto", "varrho", "varsigma", "varsubsetneq",
    "varsubsetneqq", "varsupsetneq", "varsupsetneqq", "vartheta", "vartriangle",
    "vartriangleleft", "vartriangleright", "varvdots", "vcentcolon", "vcenter", "vdash", "vdots",
    "vec", "vee", "veebar", "vert", "vphantom", "wedge", "weierp", "widecheck", "widehat",
    "widetilde", "wp", "wr", "xLeftarrow", "xLeftrightarrow", "xRightarrow", "xcancel",
    "xhookleftarrow", "xhookrightarrow", "xi", "xleftarrow", "xleftequilibrium",
    "xleftharpoondown", "xleftharpoonup", "xleftrightarrow", "xleftrightharpoons", "xlongequal",
    "xmapsto", "xrightarrow", "xrightequilibrium", "xrightharpoondown", "xrightharpoonup",
    "xrightleftarrows", "xrightleftharpoons", "xtofrom", "xtwoheadleftarrow",
    "xtwoheadrightarrow", "yen", "zeta"
};
// clang-format on

constexpr std::string_view kKeptEnvironments[]
    = {"Bmatrix",     "Bmatrix*", "CD",       "Vmatrix",   "Vmatrix*", "align",     "align*",
       "alignat",     "alignat*", "aligned",  "alignedat", "array",    "bmatrix",   "bmatrix*",
       "cases",       "darray",   "dcases",   "drcases",   "equation", "equation*", "gather",
       "gather*",     "gathered", "matrix",   "matrix*",   "pmatrix",  "pmatrix*",  "rcases",
       "smallmatrix", "split",    "subarray", "vmatrix",   "vmatrix*"};

// Control symbols (a backslash and one character that is not a letter) that KaTeX typesets
// and that are harmless in TeX: spaces, escaped specials, line breaks and text accents.
// Not kept: \( \) \[ \] (they would end the formula early), \@ and any other.
constexpr std::string_view kKeptSymbols = "!#$%&,:;>\\_{|}'`^~=.\" ";

// ASCII letters only, as TeX reads a control word by default. A name therefore ends at the first
// other byte, and that includes any byte of a UTF-8 character.
bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// `text` as LaTeX text: every character that means something to TeX written as itself.
void appendAsText(std::string &out, std::string_view text)
{
    // Works byte by byte. UTF-8 sequences reach the default branch unchanged, because all of their
    // bytes are at or above 0x80.
    for (const char c : text) {
        switch (c) {
        case '\\':
            out.append("\\textbackslash{}");
            break;
        case '^':
            out.append("\\textasciicircum{}");
            break;
        case '~':
            out.append("\\textasciitilde{}");
            break;
        // The remaining specials print as themselves after a backslash: "50%" becomes "50\%" and
        // "a_b" becomes "a\_b".
        case '{':
        case '}':
        case '$':
        case '&':
        case '#':
        case '_':
        case '%':
            out.push_back('\\');
            out.push_back(c);
            break;
        default:
            // Every control byte, newline and tab included, and DEL become a space here. This
            // differs from safeTexMath's own switch, which keeps newlines and tabs.
            out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c);
        }
    }
}

// Shows rejected source as typed: "\input" becomes "\text{\textbackslash{}input}". \text is itself
// one of the kept commands.
void appendVisible(std::string &out, std::string_view typed)
{
    out.append("\\text{");
    appendAsText(out, typed);
    out.push_back('}');
}

} // namespace

bool isKeptTexCommand(std::string_view name)
{
    // Checked at compile time, so a name added out of byte order breaks the build instead of
    // making binary_search miss entries.
    static_assert(std::is_sorted(std::begin(kKeptCommands), std::end(kKeptCommands)));
    // The match is exact and case-sensitive, so "Alpha" and "alpha" are separate entries, and a
    // prefix such as "alph" is not kept.
    return std::binary_search(std::begin(kKeptCommands), std::end(kKeptCommands), name);
}

bool isKeptTexEnvironment(std::string_view name)
{
    static_assert(std::is_sorted(std::begin(kKeptEnvironments), std::end(kKeptEnvironments)));
    // The same rule holds for environments. Starred forms such as "align*" are entries of their
    // own, so the star is part of the name compared.
    return std::binary_search(std::begin(kKeptEnvironments), std::end(kKeptEnvironments), name);
}

std::string safeTexMath(std::string_view tex)
{
    std::string out;
    // A quarter more room than the input, because escaped and rejected pieces come out longer than
    // they were typed.
    out.reserve(tex.size() + tex.size() / 4);
    const size_t n = tex.size();
    size_t i = 0;
    // Every branch moves i forward by at least one byte, so the loop ends on any input.
    while (i < n) {
        const char c = tex[i];
        if (c == '\\') {
            // A backslash as the last byte has nothing after it to name, so it is shown as text.
            if (i + 1 >= n) {
                appendVisible(out, "\\");
                ++i;
                continue;
            }
            if (!isAsciiLetter(tex[i + 1])) {
                const char symbol = tex[i + 1];
                // A backslash before a line break or tab is a control space. It is written with a
                // plain space, so no control byte follows the backslash in the output.
                if (symbol == '\n' || symbol == '\t') {
                    out.append("\\ "); // a control space, as TeX reads it
                } else if (kKeptSymbols.find(symbol) != std::string_view::npos) {
                    out.push_back('\\');
                    out.push_back(symbol);
                } else {
                    // Only the backslash is shown. "\(x" gives "\text{\textbackslash{}}(x": the
                    // "(" is copied as an ordinary character on the next pass.
                    appendVisible(out, "\\");
                    ++i; // the character itself is read again on its own
                    continue;
                }
                i += 2;
                continue;
            }
            // A control word is the longest run of ASCII letters after the backslash. In "\alpha2"
            // the name is "alpha", and the "2" is read on its own afterwards.
            size_t end = i + 1;
            while (end < n && isAsciiLetter(tex[end]))
                ++end;
            const std::string_view name = tex.substr(i + 1, end - i - 1);
            // \begin and \end are judged by the braced name after them. Blanks in between are
            // skipped and dropped, so "\begin {matrix}" is written as "\begin{matrix}".
            if (name == "begin" || name == "end") {
                size_t open = end;
                while (open < n && (tex[open] == ' ' || tex[open] == '\n' || tex[open] == '\t'))
                    ++open;
                // close is npos when the brace is never closed, and equals open when no brace
                // follows. In both cases braced is false.
                const size_t close = open < n && tex[open] == '{' ? tex.find('}', open) : open;
                const bool braced = close != std::string_view::npos && close > open;
                const std::string_view environment
                    = braced ? tex.substr(open + 1, close - open - 1) : std::string_view();
                // A kept environment is rewritten from its parts, and reading goes on past the
                // closing brace.
                if (braced && isKeptTexEnvironment(environment)) {
                    out.push_back('\\');
                    out.append(name);
                    out.push_back('{');
                    out.append(environment);
                    out.push_back('}');
                    i = close + 1;
                } else if (braced && environment.find_first_of("{\\") == std::string_view::npos) {
                    appendVisible(out, tex.substr(i, close + 1 - i));
                    i = close + 1;
                } else {
                    appendVisible(out, tex.substr(i, end - i));
                    i = end;
                }
                continue;
            }
            // A kept word is copied as typed. In "\alphaé" a space is added after the name, giving
            // "\alpha é".
            if (isKeptTexCommand(name)) {
                out.push_back('\\');
                out.append(name);
                // XeTeX and LuaTeX read a letter beyond ASCII as part of the name.
                if (end < n && static_cast<unsigned char>(tex[end]) >= 0x80)
                    out.push_back(' ');
            } else {
                // Any other control word, such as \def, \input or \href, is shown as typed, so it
                // cannot define, expand or read anything.
                appendVisible(out, tex.substr(i, end - i));
            }
            i = end;
            continue;
        }
        switch (c) {
        // The test looks at the output, not the input. "^^^" gives "^", a text caret, and then a
        // plain "^" again, because the text caret leaves "}" as the last byte. A caret right after
        // the kept symbol \^ is also shown as text.
        case '^':
            // Two carets in a row are TeX's notation for any character (^^5c is a backslash,
            // \^^69nput is \input): the second one is written as text.
            if (!out.empty() && out.back() == '^')
                appendVisible(out, "^");
            else
                out.push_back('^');
            break;
        // % would comment out the rest of the line, # marks a macro parameter, and $ would leave
        // math mode, so each one is escaped.
        case '%':
        case '#':
        case '$':
            out.push_back('\\');
            out.push_back(c);
            break;
        // A space is put between "<" and "/", so the output never holds "</", which HTML reads as
        // the start of an end tag: "a</b" becomes "a< /b".
        case '<':
            out.push_back('<');
            if (i + 1 < n && tex[i + 1] == '/')
                out.push_back(' ');
            break;
        // Newlines and tabs are kept as typed. All other control bytes and DEL fall to the default
        // branch and become spaces.
        case '\n':
        case '\t':
            out.push_back(c);
            break;
        default:
            out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c);
        }
        ++i;
    }
    return out;
}

} // namespace mmd
