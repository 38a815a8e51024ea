#include "camtests/test_property_sheet.h"

#include "camtests/bit_depth_test_page.h"
#include "camtests/open_close_test_page.h"
#include "camtests/res_test_page.h"
#include "camtests/roi_test_page.h"
#include "camtests/snap_res_test_page.h"
#include "camtests/snap_test_page.h"
#include "camtests/trigger_test_page.h"

CTestPropertySheet::CTestPropertySheet(const QString& caption, CWnd* parent, int selectPage)
    : CPropertySheet(caption, parent, selectPage) {
    m_pages.push_back(std::make_unique<CSnapResTestPropertyPage>());
    m_pages.push_back(std::make_unique<CROITestPropertyPage>());
    m_pages.push_back(std::make_unique<CResTestPropertyPage>());
    m_pages.push_back(std::make_unique<CSnapTestPropertyPage>());
    m_pages.push_back(std::make_unique<CBitDepthTestPropertyPage>());
    m_pages.push_back(std::make_unique<COpenCloseTestPropertyPage>());
    m_pages.push_back(std::make_unique<CTriggerTestPropertyPage>());
    for (const auto& page : m_pages) AddPage(page.get());
}

CTestPropertySheet::~CTestPropertySheet() {
    for (auto& page : m_pages) page.reset();
}
