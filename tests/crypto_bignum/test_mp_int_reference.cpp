// MPInt arithmetic against OpenSSL's BIGNUM on random operands of 1 to 2048 bits.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "crypto/mod_exp.h"
#include "crypto/mp_int.h"
#include "tests/crypto_bignum/bignum_reference.h"

namespace {

using namespace bignum_test;
using namespace crypto;
using Octets = std::vector<uint8_t>;

// Upper bound on rounds per operation. RandomOperandsMatchBignum also stops an operation once it
// has five mismatches.
constexpr int kRounds = 1500;

// Holds the two random operands of one round as big-endian octet strings. In every third round, b
// carries an extra leading zero octet.
struct Operands {
  Octets a, b;
};

// Each operation computes with MPInt and with BIGNUM from the same operands and returns both
// results as octets (or a status marker when the operation refuses).
struct Operation {
  // Used in failure messages and, through its hash, to seed that operation's random generator.
  const char* name;
  std::function<Octets(const Operands&)> ours;
  // Receives the test's shared BN_CTX; lambdas whose BIGNUM calls need no context ignore it.
  std::function<Octets(const Operands&, BN_CTX*)> reference;
};

// Encodes a refusal as three octets: a fixed leading octet, then the status's low 16 bits, high
// byte first. For example, status 0x0102 gives {0xEE, 0x01, 0x02}. Reference lambdas return the
// same marker where MPInt must refuse, so the two refusals compare equal.
Octets StatusMarker(int status) { return Octets{0xEE, static_cast<uint8_t>(status >> 8), static_cast<uint8_t>(status)}; }

// Runs an MPInt operation shaped f(a, b, out) that returns a status. Any nonzero status becomes
// its marker, so out is read only on success.
template <typename F>
Octets Binary(const Operands& in, F f) {
  Int a(in.a), b(in.b), out;
  int status = f(a.get(), b.get(), out.get());
  return status ? StatusMarker(status) : out.Octets();
}

// Runs a BIGNUM operation shaped f(out, a, b) that returns nonzero on success. On failure it
// returns a fixed two-octet marker instead of a result.
template <typename F>
Octets BnBinary(const Operands& in, F f) {
  Bn a = ToBn(in.a), b = ToBn(in.b), out(BN_new());
  if (!f(out.get(), a.get(), b.get())) return Octets{0xBA, 0xD0};
  return FromBn(out.get());
}

// Each entry pairs an MPInt computation with a BIGNUM computation of the same value. Where MPInt
// must refuse, the reference decides that case itself and returns the matching StatusMarker.
const Operation kOperations[] = {
    {"add", [](const Operands& in) { return Binary(in, MPIntAdd); },
     [](const Operands& in, BN_CTX*) { return BnBinary(in, [](BIGNUM* r, BIGNUM* a, BIGNUM* b) { return BN_add(r, a, b); }); }},
    {"sub", [](const Operands& in) { return Binary(in, MPIntSub); },
     [](const Operands& in, BN_CTX*) {
       Bn a = ToBn(in.a), b = ToBn(in.b), out(BN_new());
       // BIGNUM would produce a negative difference here. The reference instead expects MPIntSub
       // to refuse a < b with kMPIntNegative.
       if (BN_cmp(a.get(), b.get()) < 0) return StatusMarker(kMPIntNegative);
       BN_sub(out.get(), a.get(), b.get());
       return FromBn(out.get());
     }},
    {"mul", [](const Operands& in) { return Binary(in, MPIntMul); },
     [](const Operands& in, BN_CTX* ctx) { return BnBinary(in, [ctx](BIGNUM* r, BIGNUM* a, BIGNUM* b) { return BN_mul(r, a, b, ctx); }); }},
    {"divmod quotient and remainder",
     [](const Operands& in) {
       Int a(in.a), b(in.b), q, r;
       if (int status = MPIntDivMod(a.get(), b.get(), q.get(), r.get())) return StatusMarker(status);
       // The quotient and remainder are joined with a separator octet, so one comparison checks
       // both.
       Octets out = q.Octets();
       out.push_back(0x55);  // separator
       Octets rest = r.Octets();
       out.insert(out.end(), rest.begin(), rest.end());
       return out;
     },
     [](const Operands& in, BN_CTX* ctx) {
       Bn a = ToBn(in.a), b = ToBn(in.b), q(BN_new()), r(BN_new());
       BN_div(q.get(), r.get(), a.get(), b.get(), ctx);
       Octets out = FromBn(q.get());
       out.push_back(0x55);
       Octets rest = FromBn(r.get());
       out.insert(out.end(), rest.begin(), rest.end());
       return out;
     }},
    {"mod", [](const Operands& in) { return Binary(in, MPIntMod); },
     [](const Operands& in, BN_CTX* ctx) { return BnBinary(in, [ctx](BIGNUM* r, BIGNUM* a, BIGNUM* b) { return BN_mod(r, a, b, ctx); }); }},
    {"mod word",
     [](const Operands& in) {
       Int a(in.a), b(in.b);
       // The divisor word is b's lowest 32-bit limb, so only b's low 32 bits matter. When that
       // word is zero, MPIntModWord must refuse with kMPIntModulusZero, as the reference expects.
       uint32_t word = b.get()->limbs[0], rest = 0;
       if (int status = MPIntModWord(a.get(), word, &rest)) return StatusMarker(status);
       Int r;
       // Turns the word remainder back into an MPInt so its octets compare with BIGNUM's encoding.
       MPIntSetWord(rest, r.get());
       return r.Octets();
     },
     [](const Operands& in, BN_CTX*) {
       // b is parsed as an Int here so the reference takes the same lowest limb the MPInt side
       // uses.
       Int b(in.b);
       Bn a = ToBn(in.a);
       uint32_t word = b.get()->limbs[0];
       if (word == 0) return StatusMarker(kMPIntModulusZero);
       Bn r(BN_new());
       BN_set_word(r.get(), BN_mod_word(a.get(), word));
       return FromBn(r.get());
     }},
    {"gcd", [](const Operands& in) { return Binary(in, MPIntGcd); },
     [](const Operands& in, BN_CTX* ctx) { return BnBinary(in, [ctx](BIGNUM* r, BIGNUM* a, BIGNUM* b) { return BN_gcd(r, a, b, ctx); }); }},
    {"mod inverse of a mod b",
     [](const Operands& in) {
       Int a(in.a), m(in.b), reduced, out;
       // a is reduced below m first, so MPIntModInverse sees an input below m. BN_mod_inverse, by
       // contrast, takes a as it is.
       MPIntMod(a.get(), m.get(), reduced.get());
       int status = MPIntModInverse(reduced.get(), m.get(), out.get());
       return status ? StatusMarker(status) : out.Octets();
     },
     [](const Operands& in, BN_CTX* ctx) {
       Bn a = ToBn(in.a), m = ToBn(in.b), out(BN_new()), g(BN_new());
       // Invertibility is decided by gcd(a, m) = 1. Otherwise the reference returns the
       // kMPIntNoInverse marker that MPIntModInverse must give.
       BN_gcd(g.get(), a.get(), m.get(), ctx);
       if (!BN_is_one(g.get())) return StatusMarker(kMPIntNoInverse);
       BN_mod_inverse(out.get(), a.get(), m.get(), ctx);
       return FromBn(out.get());
     }},
    {"mod mul of a*a mod b",
     [](const Operands& in) {
       Int a(in.a), m(in.b), out;
       // Passes the same object as both factors, so this also checks MPIntModMul with aliased
       // inputs.
       int status = MPIntModMul(a.get(), a.get(), m.get(), out.get());
       return status ? StatusMarker(status) : out.Octets();
     },
     [](const Operands& in, BN_CTX* ctx) {
       Bn a = ToBn(in.a), m = ToBn(in.b), out(BN_new());
       BN_mod_mul(out.get(), a.get(), a.get(), m.get(), ctx);
       return FromBn(out.get());
     }},
    {"mod sub of (b/3) - a mod (b/2+1)",
     [](const Operands& in) {
       // x = b / 3 and m = b / 2 + 1, so m is never zero and x is always below m, while a is not
       // reduced. For example, b = 10 gives x = 3 and m = 6.
       Int a(in.a), b(in.b), x, m, two, three, rest, out;
       MPIntSetWord(2, two.get());
       MPIntSetWord(3, three.get());
       MPIntDivMod(b.get(), three.get(), x.get(), rest.get());
       MPIntDivMod(b.get(), two.get(), m.get(), rest.get());
       MPIntAddWord(1, m.get());
       int status = MPIntModSub(x.get(), a.get(), m.get(), out.get());
       return status ? StatusMarker(status) : out.Octets();
     },
     [](const Operands& in, BN_CTX* ctx) {
       Bn a = ToBn(in.a), b = ToBn(in.b), x(BN_new()), m(BN_new()), out(BN_new());
       BN_div_word(x.get() == nullptr ? nullptr : BN_copy(x.get(), b.get()), 3);
       // Halving b with BN_rshift1 matches the MPInt side's quotient of b divided by two.
       BN_rshift1(m.get(), b.get());
       BN_add_word(m.get(), 1);
       BN_mod_sub(out.get(), x.get(), a.get(), m.get(), ctx);
       return FromBn(out.get());
     }},
    {"shift left then right by a's low bits",
     [](const Operands& in) {
       Int b(in.b);
       // The shift count is three times a's last (lowest) octet, so 0 to 765 bits. The right shift
       // then uses count / 2 + 1. For example, low octet 16 gives a left shift of 48 and a right
       // shift of 25.
       uint32_t count = static_cast<uint32_t>(in.a.back()) * 3;
       MPIntShiftLeftBits(count, b.get());
       // Records both the shifted and the shifted-back values, joined by the separator, so each
       // shift is checked.
       Octets out = b.Octets();
       MPIntShiftRightBits(count / 2 + 1, b.get());
       Octets after = b.Octets();
       out.push_back(0x55);
       out.insert(out.end(), after.begin(), after.end());
       return out;
     },
     [](const Operands& in, BN_CTX*) {
       Bn b = ToBn(in.b), r(BN_new());
       int count = in.a.back() * 3;
       BN_lshift(r.get(), b.get(), count);
       Octets out = FromBn(r.get());
       BN_rshift(r.get(), r.get(), count / 2 + 1);
       Octets after = FromBn(r.get());
       out.push_back(0x55);
       out.insert(out.end(), after.begin(), after.end());
       return out;
     }},
};

int RandomBits(std::mt19937_64& rng) {
  // Favour small and limb-boundary sizes as well as the full range.
  switch (rng() % 4) {
    case 0: return 1 + static_cast<int>(rng() % 96);
    // Picks sizes one below, at or one above a multiple of 32, giving 31 to 2049 bits. For
    // example, draws 2 and 0 give 32 * 3 - 1 = 95.
    case 1: return 32 * (1 + static_cast<int>(rng() % 64)) + static_cast<int>(rng() % 3) - 1;
    // Two of the four outcomes pick uniformly over 1 to 2048 bits.
    default: return 1 + static_cast<int>(rng() % 2048);
  }
}

TEST(MPIntReference, RandomOperandsMatchBignum) {
  BnCtx ctx(BN_CTX_new());
  for (const Operation& op : kOperations) {
    // Each operation gets its own generator seeded from its name. Adding or reordering table
    // entries therefore leaves other operations' operand sequences unchanged within one standard
    // library.
    std::mt19937_64 rng(0x5EED0000 + std::hash<std::string>{}(op.name) % 1000);
    int failures = 0;
    // At most five mismatches are reported per operation; the remaining rounds are then skipped.
    for (int round = 0; round < kRounds && failures < 5; ++round) {
      int bitsA = RandomBits(rng), bitsB = RandomBits(rng);
      Operands in{RandomOctets(rng, bitsA), RandomOctets(rng, bitsB)};
      if (round % 3 == 0) in.b.insert(in.b.begin(), 0x00);  // a leading zero changes nothing
      Octets ours = op.ours(in);
      Octets reference = op.reference(in, ctx.get());
      if (ours != reference) {
        ++failures;
        ADD_FAILURE() << op.name << " differs in round " << round << " (" << bitsA << " and "
                      << bitsB << " bits)";
      }
    }
  }
}

// Operands (limbs, least significant first) where the quotient word estimated from the top limbs
// is too large and the partial remainder goes negative, so the divisor must be added back; random
// operands almost never reach that step.
TEST(MPIntReference, DivisionCorrectionCases) {
  const struct {
    std::vector<uint32_t> dividend, divisor;
  } cases[] = {
      {{0x00000003, 0x00000000, 0x80000000}, {0x00000001, 0x00000000, 0x20000000}},
      {{0x00000000, 0x00000000, 0x80000000, 0x7FFFFFFF}, {0x00000001, 0x00000000, 0x80000000}},
      {{0x00000000, 0x0000FFFE, 0x00000000, 0x00008000}, {0x0000FFFF, 0x00000000, 0x00008000}},
      {{0x00000000, 0x00000000, 0x00000000, 0x80000000}, {0xFFFFFFFF, 0x00000000, 0x80000000}},
      {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, {0xFFFFFFFF, 0xFFFFFFFF}},
  };
  BnCtx ctx(BN_CTX_new());
  // Converts least-significant-first limbs to big-endian octets, high byte of each limb first. For
  // example, {1, 0, 0x20000000} becomes 20 00 00 00 00 00 00 00 00 00 00 01.
  auto octets = [](const std::vector<uint32_t>& limbs) {
    Octets out;
    for (auto it = limbs.rbegin(); it != limbs.rend(); ++it)
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(*it >> shift));
    return out;
  };
  for (const auto& c : cases) {
    Octets u = octets(c.dividend), v = octets(c.divisor);
    Int a(u), b(v), q, r;
    // Every divisor in the cases is nonzero, so any refusal here counts as a failure.
    ASSERT_EQ(MPIntDivMod(a.get(), b.get(), q.get(), r.get()), 0);
    Bn bnA = ToBn(u), bnB = ToBn(v), bnQ(BN_new()), bnR(BN_new());
    BN_div(bnQ.get(), bnR.get(), bnA.get(), bnB.get(), ctx.get());
    EXPECT_EQ(q.Octets(), FromBn(bnQ.get()));
    EXPECT_EQ(r.Octets(), FromBn(bnR.get()));
  }
}

TEST(MPIntReference, ModExpMatchesBignum) {
  BnCtx ctx(BN_CTX_new());
  std::mt19937_64 rng(0xE4B0);
  const int rounds = 300;
  for (int round = 0; round < rounds; ++round) {
    // The modulus has 2 to 2048 bits and is made odd by setting the lowest bit of its last octet.
    // ModExpSmallCasesAndRefusals shows ModExp refusing an even modulus.
    int modulusBits = 2 + static_cast<int>(rng() % 2047);
    Octets n = RandomOctets(rng, modulusBits);
    n.back() |= 1;
    // Every fifth round uses a short exponent of 1 to 17 bits.
    Octets x = RandomOctets(rng, round % 5 == 0 ? 1 + static_cast<int>(rng() % 17) : 1 + static_cast<int>(rng() % 2048));
    // base may have as many bits as n and so may exceed it. It is reduced before ModExp, which
    // refuses a base not below the modulus, while BN_mod_exp receives it unreduced.
    Octets base = RandomOctets(rng, 1 + static_cast<int>(rng() % modulusBits));
    Int nInt(n), xInt(x), baseInt(base), reduced, out;
    ASSERT_EQ(MPIntMod(baseInt.get(), nInt.get(), reduced.get()), 0);
    // The null last argument means ModExp runs without a surrender callback.
    ASSERT_EQ(ModExp(reduced.get(), xInt.get(), nInt.get(), out.get(), nullptr), 0);

    Bn bnN = ToBn(n), bnX = ToBn(x), bnBase = ToBn(base), bnOut(BN_new());
    BN_mod_exp(bnOut.get(), bnBase.get(), bnX.get(), bnN.get(), ctx.get());
    ASSERT_EQ(out.Octets(), FromBn(bnOut.get())) << "round " << round << ", " << modulusBits << "-bit modulus";
  }
}

TEST(MPIntReference, ModExpSmallCasesAndRefusals) {
  auto exp = [](uint32_t b, uint32_t x, uint32_t n, Int* out) {
    Int bb, xx, nn;
    MPIntSetWord(b, bb.get());
    MPIntSetWord(x, xx.get());
    MPIntSetWord(n, nn.get());
    return ModExp(bb.get(), xx.get(), nn.get(), out->get(), nullptr);
  };
  Int out;
  ASSERT_EQ(exp(5, 0, 7, &out), 0);  // x^0 = 1
  EXPECT_EQ(out.Octets(), Octets{1});
  ASSERT_EQ(exp(0, 5, 7, &out), 0);
  EXPECT_EQ(out.Octets(), Octets{0});
  ASSERT_EQ(exp(0, 0, 1, &out), 0);  // everything is 0 modulo 1
  EXPECT_EQ(out.Octets(), Octets{0});
  // An all-ones 32-bit exponent against a 32-bit modulus covers a full limb of exponent bits; only
  // success is checked.
  ASSERT_EQ(exp(3, 0xFFFFFFFF, 0xFFFFFFFB, &out), 0);
  EXPECT_EQ(exp(7, 3, 7, &out), 5);  // base not below the modulus
  EXPECT_EQ(exp(3, 3, 8, &out), 7);  // even modulus

  int calls = 0;
  // The callback counts its calls and answers 1 from the third call on. ModExp must then return 1
  // without calling it again, so the count ends at exactly 3.
  SurrenderContext cancel{[](void* data) { return ++*static_cast<int*>(data) >= 3 ? 1 : 0; }, &calls};
  Int b, x, n;
  MPIntSetWord(3, b.get());
  MPIntSetWord(0xFFFF, x.get());
  MPIntSetWord(0xFFFFFFFB, n.get());
  EXPECT_EQ(ModExp(b.get(), x.get(), n.get(), out.get(), &cancel), 1);
  EXPECT_EQ(calls, 3);
}

}  // namespace
