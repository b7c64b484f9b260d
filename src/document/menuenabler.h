#pragma once

// The document commands (Close, Save, Save As, the four exports, Print, Find and Go to Line), as
// the menus hold them.
class DocumentCommands
{
public:
    virtual ~DocumentCommands() = default;
    virtual void setDocumentCommandsEnabled(bool enabled) = 0;
};

// A window of the program decides, while it is in front, whether the document commands
// are enabled. The menus start every item enabled, then ask the window in front.
class MenuEnabler
{
public:
    virtual ~MenuEnabler() = default;
    virtual void Event_EnableMenuItems(DocumentCommands &commands) = 0;
};
