// "Exposure & Gain": automatic exposure on or off, its target, and the
// exposure time and gain, each written to the camera as its slider moves.
// While automatic exposure runs, the camera's own changes arrive as
// WM_EXPO_CHANGED and move the Exposure and Gain sliders.
#pragma once

#include "platform/property_page.h"

class CExposureGainPropertyPage : public CPropertyPage {
public:
    CExposureGainPropertyPage();
    ~CExposureGainPropertyPage() override;

    BOOL OnInitDialog() override;
    void OnBnClickedAuto();
    void OnHScroll(UINT code, UINT position, int sliderId);
    LRESULT OnExpoChanged(WPARAM wParam, LPARAM lParam);

    // Rereads the auto flag, target, exposure time and gain with their ranges.
    void UpdateControls();
    void ShowExposureTime(int time);

protected:
    const MessageMap* GetMessageMap() const override;

private:
    void ShowGain(int gain);
};
