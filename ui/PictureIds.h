#pragma once
// Resources of the login window's pictures, generated from the settings
// (Logo.rc in the build tree): the firm code the drawn mark shows, and the
// firm's own logo when the settings give one.
#define IDS_FIRM_CODE 300
#define IDR_FIRM_LOGO 301
