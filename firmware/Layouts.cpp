// Compiles the record layouts once so that their size checks run in every build.
#include "firmware/CtrlInfo.h"
#include "firmware/DcmdOpcodes.h"
#include "firmware/FwStatus.h"
#include "firmware/MfiFrameLayout.h"
#include "firmware/QxLibCmd.h"
