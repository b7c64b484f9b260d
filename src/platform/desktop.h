#pragma once

#include <QUrl>

// The desktop's own services: opening a web address in the user's browser.
class Desktop
{
public:
    virtual ~Desktop() = default;
    // Hands the address to the desktop and returns at once; the outcome is not examined.
    virtual void openUrl(const QUrl &url) = 0;
};

class SystemDesktop : public Desktop
{
public:
    void openUrl(const QUrl &url) override;
};
