// Resource ids of the uninstaller: its progress window and the controls in it.
#pragma once

#define IDD_UNINSTALL 100
#define IDC_UNINSTALL_STATUS 1001
#define IDC_UNINSTALL_PROGRESS 1002
#define IDC_UNINSTALL_DETAILS 1003
