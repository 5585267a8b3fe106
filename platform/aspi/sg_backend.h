#pragma once
// Real recorders through the Linux SCSI generic driver (sg version 3, asynchronous: a request is
// written to /dev/sgN and its answer read back when poll says it is there). The block devices
// /dev/srN would refuse the vendor opcodes that older recorders need, so only sg is used.
//
// Thread contract: the Backend members run on callers' threads; one poll thread of the backend
// reads answers and finishes requests. Destruction stops the poll thread and closes the devices;
// commands still outstanding then never end.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/aspi/aspi_backend.h"
#include "platform/aspi/request_tracker.h"
#include "platform/aspi/sg_discovery.h"
#include "platform/mutex.h"
#include "platform/thread.h"

namespace aspi {

class SgBackend : public Backend {
 public:
  // Opens deviceFolder/NAME of each drive; a node that cannot be opened is reported on standard
  // error and keeps its position, where every command then finds no device.
  SgBackend(std::vector<SgDrive> drives, const std::string& deviceFolder);
  ~SgBackend() override;

  uint32_t SupportInfo() override;
  uint8_t DeviceType(int adapter, int target, uint8_t* type) override;
  uint8_t Execute(ExecuteRequest& request) override;
  uint8_t Abort(ExecuteRequest& request) override;

 private:
  struct InFlight;
  int DescriptorAt(int adapter, int target) const;
  void Poll();
  void ReadAnswers(int fd);

  std::vector<SgDrive> m_drives;  // set at construction; position n is m_drives[n]
  std::vector<int> m_fds;         // set at construction; -1 where the node did not open
  int m_wake = -1;                // eventfd that ends the poll thread
  RequestTracker m_tracker;
  platform::Mutex m_mutex;
  // Commands the driver holds, by address; kept until their answers are read, even when aborted.
  std::unordered_map<InFlight*, std::unique_ptr<InFlight>> m_inFlight GUARDED_BY(m_mutex);
  platform::Thread m_poller;
};

}  // namespace aspi
