/*
 * Holds the menu bar as constant data. menuTable() lists the four top-level menus and their items
 * in the order they appear. submenuItems() gives the fixed contents of the two submenus it knows
 * by name. documentCommandNames() names the items whose enabling depends on the window in front.
 * Each list is a function-local static built on the first call and returned by reference, so every
 * caller shares one copy that lives until the program ends. Other code finds actions by these
 * names, so renaming an entry here means renaming it wherever it is looked up.
 */
#include "app/menutable.h"

// Entries keep their display order. A fifth field, where given, is a second shortcut for the same
// item, as FullScreenItem's F11 and ZoomInItem's Ctrl+= show. Submenu entries carry no items of
// their own; their contents come from submenuItems() or from the code that owns them.
const QList<MenuEntry> &menuTable()
{
    using K = MenuItemKind;
    // Initialized only on the first call, so building the menus twice costs nothing beyond the
    // first.
    static const QList<MenuEntry> table = {
        {"FileMenu",
         "&File",
         {
             {"AboutItem", "About", "", K::About},
             {"PrefItem", "Preferences", "", K::Preferences},
             {"NewItem", "New", "Ctrl+N", K::Item},
             {"OpenItem", "Open", "Ctrl+O", K::Item},
             {"OpenRecentMenu", "Open &Recent", "", K::Submenu},
             {"SaveItem", "Save", "Ctrl+S", K::Item},
             {"SaveAsItem", "Save As\u2026", "Ctrl+Shift+S", K::Item},
             {"SaveHTML", "Export as HTML", "", K::Item},
             {"SaveRTF", "Export as RTF", "", K::Item},
             {"SaveLATEX", "Export as LaTeX", "", K::Item},
             {"ODFItem", "Export as ODT", "", K::Item},
             {"PDFItem", "Export as PDF\u2026", "", K::Item},
             {"PrintItem", "Print", "Ctrl+P", K::Item},
             {"CloseItem", "Close", "Ctrl+W", K::Item},
             {"FileQuit", "&Quit", "Ctrl+Q", K::Quit},
         }},
        {"EditMenu",
         "&Edit",
         {
             {"EditUndo", "&Undo", "Ctrl+Z", K::Item},
             {"EditRedo", "&Redo", "Ctrl+Shift+Z", K::Item},
             {"UntitledMenu1", "-", "", K::Separator},
             {"EditCut", "Cu&t", "Ctrl+X", K::Item},
             {"EditCopy", "&Copy", "Ctrl+C", K::Item},
             {"EditPaste", "&Paste", "Ctrl+V", K::Item},
             {"EditClear", "&Delete", "", K::Item},
             {"UntitledMenu0", "-", "", K::Separator},
             {"EditSelectAll", "Select &All", "Ctrl+A", K::Item},
             {"UntitledMenu2", "-", "", K::Separator},
             {"FindItem", "Find…", "Ctrl+Shift+F", K::Item},
             {"FindReplaceItem", "Find and Replace…", "Ctrl+H", K::Item},
             {"FindNextItem", "Find Next", "F3", K::Item},
             {"FindPreviousItem", "Find Previous", "Shift+F3", K::Item},
             {"GoToLineItem", "Go to Line…", "Ctrl+G", K::Item},
             {"SpellingMenu", "&Spelling", "", K::Submenu},
         }},
        {"WindowMenu",
         "&Window",
         {
             {"FullScreenItem", "Full Screen", "Ctrl+F", K::Item, "F11"},
             {"PreviewWhileTypingItem", "Preview While Typing", "Ctrl+Shift+P", K::Toggle},
             {"OutlineItem", "Outline", "", K::Toggle},
             {"PageStyleMenu", "Page &Style", "", K::Submenu},
             {"UntitledMenu8", "-", "", K::Separator},
             // Ctrl+= is Ctrl+Plus without Shift on keyboards that have both on one key.
             {"ZoomInItem", "Zoom In", "Ctrl++", K::Item, "Ctrl+="},
             {"ZoomOutItem", "Zoom Out", "Ctrl+-", K::Item},
             {"ZoomResetItem", "Actual Size", "Ctrl+0", K::Item},
         }},
        {"HelpMenu",
         "&Help",
         {
             {"MarkDownItem", "MarkDown Guide", "", K::Item},
             {"MultiMarkItem", "MultiMarkDown Website", "", K::Item},
             {"QuillweavePageItem", "QuillweavePPC Website", "", K::Item},
         }},
    };
    // A reference to the static is returned, so it stays valid after the call and no copy is made.
    return table;
}

// Matches `name` by its characters with qstrcmp, which returns 0 for equal strings. A null `name`
// is handled by qstrcmp and never equals either submenu.
const QList<MenuItemEntry> &submenuItems(const char *name)
{
    using K = MenuItemKind;
    // Returned for every other name, including OpenRecentMenu and SpellingLanguageMenu. Those two
    // have no fixed items and are filled by their owners when they open; being static, this empty
    // list also outlives the call.
    static const QList<MenuItemEntry> none;
    // The dictionaries are known only when the menu opens: the application fills Language.
    static const QList<MenuItemEntry> spelling = {
        {"CheckSpellingItem", "Check Spelling While &Typing", "", K::Toggle},
        {"SkipCapitalsItem", "Skip Words in All &Capitals", "", K::Toggle},
        {"SpellingLanguageMenu", "&Language", "", K::Submenu},
    };
    // Window > Page Style: one item checked (the owner groups them); the user's stylesheet
    // shows under its file's name once there is one.
    static const QList<MenuItemEntry> pageStyle = {
        {"FollowDesktopStyleItem", "Follow the &Desktop", "", K::Toggle},
        {"StandardStyleItem", "S&tandard", "", K::Toggle},
        {"SansSerifStyleItem", "S&ans-Serif", "", K::Toggle},
        {"CompactStyleItem", "&Compact", "", K::Toggle},
        {"DarkStyleItem", "Dar&k", "", K::Toggle},
        {"UserStyleItem", "Your Stylesheet", "", K::Toggle},
        {"UntitledMenu9", "-", "", K::Separator},
        {"ChooseStylesheetItem", "Choose St&ylesheet\u2026", "", K::Item},
    };
    // Example: "PageStyleMenu" yields the eight page-style entries (six toggles, a separator,
    // Choose Stylesheet), "SpellingMenu" yields three, and "OpenRecentMenu" fails both tests and
    // yields the empty list.
    if (qstrcmp(name, "PageStyleMenu") == 0)
        return pageStyle;
    return qstrcmp(name, "SpellingMenu") == 0 ? spelling : none;
}

// Fourteen names, each of which also appears in the File or Edit list of menuTable(). They are
// handed out together so the commands can be switched as one group.
const QList<const char *> &documentCommandNames()
{
    // The elements point at string literals, which exist for the whole run, so the stored pointers
    // never dangle.
    static const QList<const char *> names
        = {"CloseItem",       "SaveHTML",     "SaveRTF",          "SaveLATEX",   "ODFItem",
           "PDFItem",         "SaveItem",     "SaveAsItem",       "PrintItem",   "FindItem",
           "FindReplaceItem", "FindNextItem", "FindPreviousItem", "GoToLineItem"};
    return names;
}
