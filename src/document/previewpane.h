#pragma once

#include "files/fileitem.h"

#include <QThreadPool>
#include <QUrl>
#include <QWidget>

#include <memory>

class PreviewPage;
class PreviewProfile;
class QTemporaryDir;
class QWebEngineView;

// The preview pane (HTMLViewer1). The web engine costs about a second and a few hundred
// megabytes to start, so the view inside is made only when the pane is first shown or first
// given a page; until then a requested page is remembered and loaded by the view when it comes.
//
// The page comes from a document, and documents come from anywhere: the pane shows it as a
// viewer, not a browser (see PreviewPage). None of the page's own scripts run; the pane
// typesets its math; links go out through the signals below and the pane stays on the page.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPane(QWidget *parent = nullptr);
    ~PreviewPane() override;

    // Shows the HTML file `page`, scrolled to the anchor `fragment` when there is one. A page
    // of kHeldPage bytes or more is shown as the live page is, its far chunks held as text
    // until they are read (see livePageText()): the pane reads and cuts it beside the event
    // loop and loads a copy it writes in a private folder, with a <base> of the page's folder,
    // and may read from there what the page itself could. currentUrl() is `page` all the same.
    void LoadPage(const FileItem &page, const QString &fragment = {});

    // Back to the hint, as before the first page: the page shown belongs to no open document.
    void clearPage();

    // Shows a page of the text being typed, updated in place. `page` is where the pane writes
    // the page it loads: a file in a private folder kept apart from the document. `head` is
    // the inside of the page's head, with a <base> pointing at `documentFolder` (null for a
    // document without a file); `parts` is the body as topLevelParts(). The first call, and
    // one with another file or folder, writes the whole page and loads it, the way a saved page
    // loads; after that each call only replaces the head (when it changed) and the parts that
    // changed, with no reload: the reader keeps the place (see paneLiveScript()). Calls that
    // come while the page loads are kept, the newest only, and applied once it has loaded. The
    // page may load the document's folder and the assets, nothing else. Returns the reason,
    // naming the file, when the page could not be written; empty on success.
    // A `written` page is one already at `page`, made of `head` and `parts` by livePageText()
    // beside the event loop: a large page then costs the event loop nothing to write.
    QString showLive(const FileItem &page, const FileItem &documentFolder, const QString &head,
                     const QStringList &parts, const QString &writtenMarker = {});
    // True while the page shown is one written by showLive().
    bool isLive() const { return m_live; }
    // True when showLive() with these would update the page in place rather than write it whole.
    bool showsLive(const FileItem &page, const FileItem &documentFolder) const;
    // Scroll sync: moves the page to the `fraction` (0..1) of section `section` (see
    // paneLiveScript()); a page that is not live stays where it is.
    void scrollToPlace(int section, double fraction);

    // The URL last asked for (empty before any page).
    QUrl currentUrl() const { return m_url; }
    bool hasView() const { return m_view != nullptr; }
    // The web view, made now if it does not exist yet.
    QWebEngineView *view();

Q_SIGNALS:
    // The page asked for last has finished loading.
    void loadFinished(bool ok);
    // A clicked http, https or mailto link, for the desktop to open.
    void openUrlRequested(const QUrl &url);
    // A clicked link to another .md or .txt document (a local path), for the editor to open.
    void openDocumentRequested(const QString &path);
    // A live page was updated in place (showLive); `scrollY` is where it stands now.
    void liveUpdated(double scrollY);
    // The reader scrolled a live page, not the pane itself: the place at the top of the view.
    void liveScrolled(int section, double fraction);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Gives the new view its page on a profile of the pane's own (see PreviewPage).
    void attachLockedPage();
    // Loads m_url into the view, which exists.
    void load();
    // Any other link does nothing but show where it leads.
    void showLinkTarget(const QUrl &url);
    void applyLiveUpdate();
    // Tells the live page that has just loaded which of its nodes make which part.
    void adoptLivePage();
    // LoadPage() of a large page; false when the pane has no private folder for its copy.
    bool showLargePage(const FileItem &page, const QString &fragment);
    void adoptLargePage();
    void reportLivePlace();

    PreviewProfile *m_profile = nullptr;
    PreviewPage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    QUrl m_url;
    // What the view loads: m_url, or the copy of a large saved page (m_large).
    QUrl m_viewUrl;
    // Counts the pages asked for: a large page read for an earlier one is not shown.
    quint64 m_pageRequest = 0;
    bool m_large = false;
    FileItem m_largeFolder; // the saved page's folder, its copy's <base>
    qsizetype m_largeParts = 0;
    QString m_largeFragment;
    std::unique_ptr<QTemporaryDir> m_ownFolder; // where the copies go
    QThreadPool m_reader; // reads and cuts large saved pages, one at a time

    bool m_live = false;
    FileItem m_liveFolder; // the document's folder the live page's <base> points at
    // The live page has loaded and knows its parts: updates go in at once.
    bool m_liveLoaded = false;
    bool m_livePending = false;
    QString m_pendingHead;
    QStringList m_pendingParts;
    QString m_shownHead; // the head the live page holds now
    QStringList m_shownParts; // and its body, as topLevelParts()
    QString m_partMarker; // the comment before each part of the page as written
    // An update is in the page's hands: the next waits for its answer, so that each is made
    // against the parts the page holds.
    bool m_updating = false;
    // Where the pane's last update or sync left the page: a scroll report of that place is
    // the echo of the pane's own move, not the reader's.
    double m_placedY = -1;
};

// The file URL for a page with an anchor: "#" in a local path would otherwise be encoded.
QUrl pageUrl(const FileItem &page, const QString &fragment);

// The whole live page as PreviewPane::showLive() writes it: `head` inside the head, and the
// parts in the body, each behind a comment `marker` (a random word the document cannot know) by
// which the pane finds the nodes of each part once the engine has parsed the page. A long page
// (kLongPage parts or more) has its parts in chunks already, as the pane's layout script would
// make them once the page is parsed (see paneLayoutEndScript()), which would otherwise move
// every block of the page. Nothing follows </body>: the parser would add it to the body.
//
// The chunks that start `heldFrom` characters of parts or more into the page are held: the
// chunk, at its estimated height, holds only a hidden <noembed> (raw text: the parser makes one
// text node of it, whatever HTML it holds) with the chunk's parts and their comments as its
// text, and `data-quillweave-held="MARKER PARTS HEADINGS"`: the marker, how many parts and how
// many headings the text holds. The pane's live script makes the nodes of a held chunk when
// they are needed (see paneLiveScript()). A chunk with a part that raw text cannot carry
// unchanged ("</noembed", a NUL) is written as nodes. The default holds the chunks after the
// first kShownFirst characters of a page of kHeldPage characters or more, and none of a smaller
// page; a page to be held is chunked whatever its number of parts.
struct LivePageText
{
    QString marker;
    QByteArray bytes;
};
LivePageText livePageText(const QString &head, const QStringList &parts, qsizetype heldFrom = -1);
