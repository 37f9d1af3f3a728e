/*
 * Holds one option-menu entry's title, checked flag and enabled flag. A null title becomes an
 * empty string, so getTitle never returns null. Entries start unchecked and enabled.
 */
#pragma once

#include "gui/CBaseObject.h"

#include <string>

// One entry of an option menu.
class CMenuItem : public CBaseObject
{
  public:
    explicit CMenuItem(const char* itemTitle) : title_(itemTitle ? itemTitle : "") {}

    void setTitle(const char* newTitle) { title_ = newTitle ? newTitle : ""; }
    const char* getTitle() const { return title_.c_str(); }
    void setChecked(bool state) { checked_ = state; }
    bool isChecked() const { return checked_; }
    void setEnabled(bool state) { enabled_ = state; }
    bool isEnabled() const { return enabled_; }

  private:
    std::string title_;
    bool checked_ = false;
    bool enabled_ = true;
};
