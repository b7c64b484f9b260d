#pragma once

#include <QPointer>

// Every window of the program has a single instance, reached through an accessor named after
// its class (Window1(), About() ...). The first use creates the window; a window destroyed by
// its close box (Qt::WA_DeleteOnClose) leaves a null pointer behind, so the next use creates a
// fresh one with its initial state.
enum class ShowIfNew { No, Yes };

template<typename W>
class SingleWindow
{
public:
    // The window; when there is none, the one `make` returns, shown unless `show` says not.
    template<typename Make>
    W *get(ShowIfNew show, Make make)
    {
        if (!m_window) {
            m_window = make();
            if (show == ShowIfNew::Yes)
                m_window->show();
        }
        return m_window;
    }
    W *get(ShowIfNew show)
    {
        return get(show, [] { return new W; });
    }
    W *existing() const { return m_window; }

private:
    QPointer<W> m_window;
};
