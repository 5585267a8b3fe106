#pragma once
// Holds a value together with the function that releases it. Created with its release
// function and no data; the owner sets the data later. Releasing calls the function with the
// data when the data is set and does nothing otherwise.

namespace crypto {

class ReleaseHolder {
 public:
  using Release = void (*)(void* data);

  explicit ReleaseHolder(Release release) : m_release(release) {}
  ReleaseHolder(const ReleaseHolder&) = delete;
  ReleaseHolder& operator=(const ReleaseHolder&) = delete;
  ~ReleaseHolder() { ReleaseNow(); }

  void SetData(void* data) { m_data = data; }
  void* Data() const { return m_data; }

  void ReleaseNow() {
    if (m_data != nullptr && m_release != nullptr) m_release(m_data);
    m_data = nullptr;
  }

 private:
  Release m_release;
  void* m_data = nullptr;
};

}  // namespace crypto
