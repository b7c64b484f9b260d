#pragma once

// The eight document commands (Close, Save, Save As, the four exports, Print), as the menus hold
// them.
class DocumentCommands
{
public:
    virtual ~DocumentCommands() = default;
    virtual void setDocumentCommandsEnabled(bool enabled) = 0;
};

// A window of the program decides, while it is in front, whether the eight document commands
// are enabled. The menus start every item enabled, then ask the window in front.
class MenuEnabler
{
public:
    virtual ~MenuEnabler() = default;
    virtual void Event_EnableMenuItems(DocumentCommands &commands) = 0;
};
