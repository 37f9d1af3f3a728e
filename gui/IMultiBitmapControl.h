#pragma once

#include "gui/GuiTypes.h"

// A control drawn from a vertical strip of equally high frames.
class IMultiBitmapControl
{
  public:
    virtual ~IMultiBitmapControl() = default;

    virtual void setHeightOfOneImage(const CCoord& height) { heightOfOneImage_ = height; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage_; }
    virtual void setNumSubPixmaps(int32_t frames) { subPixmaps_ = frames; }
    int32_t getNumSubPixmaps() const { return subPixmaps_; }
    // Frames from the strip's height: height / heightOfOneImage, whole
    // frames only.
    void autoComputeHeightOfOneImage(CCoord stripHeight, int32_t frames);

  protected:
    CCoord heightOfOneImage_ = 0;
    int32_t subPixmaps_ = 0;
};
