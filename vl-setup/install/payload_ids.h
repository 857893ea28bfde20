#pragma once
// Resource ids of the embedded host programs; shared by the resource script and the code.
#define VL_RES_PAYLOAD_SERVICE 201
#define VL_RES_PAYLOAD_SESSION 202
#define VL_RES_PAYLOAD_TRAY 203
#define VL_RES_APP_ICON 1
