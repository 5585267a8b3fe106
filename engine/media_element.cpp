#include "engine/media_element.h"

#include "engine/engine_errors.h"
#include "engine/media_object.h"
#include "engine/ring_buffer.h"

namespace engine {

CMediaElement::CMediaElement(CMediaObject* owner) : m_owner(owner) {}

CMediaElement::~CMediaElement() {
  if (m_output) m_output->DetachListeners();
  if (m_input) m_input->DetachListener(this);
}

int CMediaElement::ConnectInput(CRingBuffer* buffer) { return SetInput(buffer); }

int CMediaElement::SetInput(CRingBuffer* buffer) {
  if (!buffer) return kErrNoBuffer;
  m_input = buffer;
  return kEngineOk;
}

int CMediaElement::ConnectOutput(CRingBuffer* buffer) { return SetOutput(buffer); }

int CMediaElement::SetOutput(CRingBuffer* buffer) {
  if (!buffer) return kErrNoBuffer;
  m_output = buffer;
  return kEngineOk;
}

int CMediaElement::ClearInput() {
  m_input = nullptr;
  return kEngineOk;
}

int CMediaElement::ClearOutput() {
  m_output = nullptr;
  return kEngineOk;
}

int CMediaElement::SetStartPosition(uint32_t) { return kEngineOk; }

int CMediaElement::SetEndPosition(uint32_t position) {
  m_endPosition = position;
  return kEngineOk;
}

int CMediaElement::Prepare() { return kEngineOk; }
int CMediaElement::Pause() { return kEngineOk; }
int CMediaElement::Start() { return Prepare(); }
int CMediaElement::Stop() { return kEngineOk; }
uint32_t CMediaElement::GetPosition() { return m_position; }
int CMediaElement::GetTimePosition() { return kErrNotSupported; }
int CMediaElement::Close() { return kErrNotSupported; }

void CMediaElement::ReportError(int code) {
  if (m_owner) m_owner->OnElementError(this, code);
}

void CMediaElement::ReportStatus(int status, int value) {
  if (m_owner) m_owner->OnElementStatus(this, status, value);
}

void CMediaElement::ReportText(const std::string& text, StatusKind kind) {
  if (m_owner) m_owner->OnElementText(this, text, kind);
}

void CMediaElement::OnSpaceAvailable() {}
void CMediaElement::OnDataAvailable() {}
void CMediaElement::OnBufferFull() {}

void CMediaElement::OnDrained() {
  if (m_owner) m_owner->OnElementDrained(this);
}

}  // namespace engine
