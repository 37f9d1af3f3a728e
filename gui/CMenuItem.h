#pragma once

#include "gui/CBaseObject.h"

#include <string>

// One entry of an option menu.
class CMenuItem : public CBaseObject
{
  public:
    explicit CMenuItem(const char* itemTitle) : title(itemTitle ? itemTitle : "") {}

    void setTitle(const char* newTitle) { title = newTitle ? newTitle : ""; }
    const char* getTitle() const { return title.c_str(); }
    void setChecked(bool state) { checked = state; }
    bool isChecked() const { return checked; }
    void setEnabled(bool state) { enabled = state; }
    bool isEnabled() const { return enabled; }

  private:
    std::string title;
    bool checked = false;
    bool enabled = true;
};
