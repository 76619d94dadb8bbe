// The edition a document is read as. The layouts of many types differ between the games; the
// edition chosen before a load picks them, and the file itself can add one (a file holding
// strip sets uses the QB layouts whatever edition was chosen).
#pragma once

#include <cstdint>
#include <string_view>

namespace dravik {

// The eight editions, in the order of the edition buttons.
enum class Edition { Q3D, QUT, QB, Q4, QP, QC, QS, QGC };

// One bit a layout family: the edition conditions of the scripts test these.
enum EditionBit : std::uint8_t {
  kQ3D = 1 << 0,
  kQUT = 1 << 1,
  kQB = 1 << 2,
  kQ4 = 1 << 3,
  kQP = 1 << 4,
  kQC = 1 << 5,
  kQS = 1 << 6,
  kQGC = 1 << 7,
};

// An edition and the layouts it implies: Q3D's also for QGC, QC's also for QS, and QB's once the
// loader has met a strip set.
class TEdition {
 public:
  constexpr TEdition(Edition chosen = Edition::Q3D) : chosen_(chosen), bits_(BitsOf(chosen)) {}

  constexpr Edition Chosen() const { return chosen_; }
  // The layouts as a set of EditionBit.
  constexpr std::uint8_t Bits() const { return bits_; }
  constexpr bool Has(std::uint8_t bits) const { return (bits_ & bits) != 0; }

  constexpr bool IsQ3D() const { return Has(kQ3D); }
  constexpr bool IsQUT() const { return Has(kQUT); }
  constexpr bool IsQB() const { return Has(kQB); }
  constexpr bool IsQ4() const { return Has(kQ4); }
  constexpr bool IsQP() const { return Has(kQP); }
  constexpr bool IsQC() const { return Has(kQC); }
  constexpr bool IsQS() const { return Has(kQS); }
  constexpr bool IsQGC() const { return Has(kQGC); }

  // The file holds strip sets, which only the QB layouts know.
  constexpr void AddQBLayouts() { bits_ = static_cast<std::uint8_t>(bits_ | kQB); }

  friend constexpr bool operator==(const TEdition&, const TEdition&) = default;

 private:
  static constexpr std::uint8_t BitsOf(Edition e) {
    switch (e) {
      case Edition::Q3D: return kQ3D;
      case Edition::QUT: return kQUT;
      case Edition::QB: return kQB;
      case Edition::Q4: return kQ4;
      case Edition::QP: return kQP;
      case Edition::QC: return kQC;
      case Edition::QS: return kQC | kQS;
      case Edition::QGC: return kQ3D | kQGC;
    }
    return kQ3D;
  }

  Edition chosen_;
  std::uint8_t bits_;
};

// Parses an edition code ("Q3D", ...); false for an unknown code.
bool ParseEdition(std::string_view code, Edition& edition);

}  // namespace dravik
