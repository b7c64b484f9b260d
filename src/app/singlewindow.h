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
    W *get(ShowIfNew show)
    {
        if (!m_window) {
            m_window = new W;
            if (show == ShowIfNew::Yes)
                m_window->show();
        }
        return m_window;
    }
    W *existing() const { return m_window; }

private:
    QPointer<W> m_window;
};
