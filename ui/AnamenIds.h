#pragma once
// Control ids of the login window; shared by the window's code and the tests.
#define IDC_IMAGE1 101
#define IDC_BTN_GIRIS 102
#define IDC_IMAGE2 103
#define IDC_IMAGE3 104
#define IDC_HOTSPOTIMAGE2 105
#define IDC_SLABEL1 106
#define IDC_SLABEL2 107
#define IDC_EDIT_KULADI 108
#define IDC_EDIT_SIFRE 109
#define IDC_CHB_HATIRLA 110
#define IDC_RB_CHROME 111
#define IDC_RB_MOZILLA 112

// The application icon: the first icon of the file, which Windows shows for it.
#define IDI_APP 1
