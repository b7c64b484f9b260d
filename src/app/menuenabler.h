#pragma once

// A window of the program decides, while it is in front, whether the seven document commands
// are enabled.
class MenuEnabler
{
public:
    virtual ~MenuEnabler() = default;
    virtual void Event_EnableMenuItems() = 0;
};
