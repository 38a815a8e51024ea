// "Bitdepth": 8 bits or the camera's maximum (camera option 6), written at each
// click. The second button is captioned with that maximum, or hidden when the
// camera has no more than 8 bits.
#pragma once

#include "platform/property_page.h"

class CBitDepthPropertyPage : public CPropertyPage {
public:
    CBitDepthPropertyPage();
    ~CBitDepthPropertyPage() override;

    BOOL OnInitDialog() override;
    void OnBnClickedBitDepth();

    // Binds m_nBitDepth to the radio group at 1038: the index of the checked
    // button (0 "8 bits", 1 the high depth), -1 when none is checked.
    void DoDataExchange(bool toControls);

protected:
    const MessageMap* GetMessageMap() const override;

private:
    int m_nBitDepth = 0;  // also the value of camera option 6
};
