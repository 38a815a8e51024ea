// "Sampling": bin or skip, written to the camera at each click. A camera
// without the choice gets both buttons disabled.
#pragma once

#include "platform/property_page.h"

class CSamplingPropertyPage : public CPropertyPage {
public:
    CSamplingPropertyPage();
    ~CSamplingPropertyPage() override;

    BOOL OnInitDialog() override;
    void OnBnClickedBin();
    void OnBnClickedSkip();

protected:
    const MessageMap* GetMessageMap() const override;
};
