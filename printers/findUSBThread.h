#pragma once
// The USB search: one pass over the family's connected printers.
#include "printers/SearchWorker.h"

class findUSBThread : public discovery::SearchWorker {
    Q_OBJECT
public:
    explicit findUSBThread(std::shared_ptr<ModelMatchList> list);

protected:
    void run() override;
};
