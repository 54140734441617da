// The concrete class of the RAID-family sub-manager's singleton.
#pragma once

#include "access/QxControllerMgmt.h"

class QxMfiControllerMgmt : public QxControllerMgmt {
public:
    QxMfiControllerMgmt() {}
    ~QxMfiControllerMgmt() override;
};
