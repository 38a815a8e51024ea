// "Preview & Snap": the live and still resolutions of the open camera, and a
// button that asks the camera for a still.
#pragma once

#include "platform/property_page.h"

class CPreviewSnapPropertyPage : public CPropertyPage {
public:
    CPreviewSnapPropertyPage();
    ~CPreviewSnapPropertyPage() override;

    BOOL OnInitDialog() override;
    void OnCbnSelchangePreview();
    void OnBnClickedSnap();

    // The camera's still sizes, or its one current size when it has none.
    void FillSnapList();

protected:
    const MessageMap* GetMessageMap() const override;
};
