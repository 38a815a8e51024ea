// The one main dialog, for the functions that answer for it.
#pragma once

class CQuorvaneDlg;

extern CQuorvaneDlg* g_pMainDlg;  // set by the main dialog's constructor, cleared by its destructor
