#pragma once

#include "gui/CControl.h"

class COffscreenContext;

// A rotor marker: a light band that slides along a groove as the rotor
// turns. The value is the rotor's phase in turns (0..1); one turn moves the
// band once across the groove, leaving at one end and coming back in at
// the other. Takes no input.
//
// Window thread, except setValue (any thread, from CControl: the editor's
// idle feeds the rotor phase).
class ZylMarker : public CControl
{
  public:
    // highlightStart: the band's top-left corner at wrapped phase 0.
    // markerPhase: shifts where on the groove phase 0 shows. trackWidth: the
    // groove's width in pixels; the band travels trackWidth + its own width.
    ZylMarker(const CRect& size, CControlListener* listener, int32_t tag,
              const CPoint& highlightStart, float markerPhase, int trackWidth, CBitmap* highlight,
              CBitmap* track, const CPoint& offset = CPoint());
    ZylMarker(const ZylMarker& other);
    ~ZylMarker() override;

    bool isTypeOf(const char* className) const override;
    CBaseObject* newCopy() const override { return new ZylMarker(*this); }
    void draw(CDrawContext* context) override;

    virtual void setHighlightStart(const CPoint& start);
    const CPoint& getHighlightStart() const { return highlightStart_; }
    float getMarkerPhase() const { return markerPhase_; }
    CCoord getTravel() const { return travel_; }

    // Where the band's left edge lies in the groove for the current value.
    CCoord highlightLeft() const;

  private:
    CBitmap* highlight_;
    CBitmap* track_;
    CPoint highlightStart_;
    float markerPhase_;
    int trackWidth_;
    CCoord travel_;
    // Composes groove and band before they reach the window, so the band's
    // overhang is clipped to the groove. Made on the first draw.
    COffscreenContext* offscreen_ = nullptr;
};
