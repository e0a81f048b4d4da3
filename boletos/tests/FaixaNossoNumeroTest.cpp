// The range check of boleto numbers: which warning the window shows at the
// range's boundaries, for numbering per bank and per account, and that a
// failure never stops the slips.
#include <gtest/gtest.h>

#include "boletos/MensagemNossoNumero.h"
#include "boletos/tests/BoletosFixture.h"
#include "platform/ui/Controls.h"

using namespace nf::boletos;
using testkit::Row;

namespace {

// Cases run in a loop over the same seeded bank and account rows, so each call writes every
// numbering and range column it varies, nulls included, and nothing carries over from the case
// before.
class FaixaNossoNumero : public boletostest::BoletosTest {
protected:
  // Sets the bank's numbering and the account's range, then runs the check
  // for bank 1 and account 12 expecting the window with `mensagem` (none
  // when empty); returns the check's answer.
  bool Verifica(const core::Variant& tipo, const core::Variant& ultimoBanco, const core::Variant& ultimoConta,
                const core::Variant& fim, const core::Variant& resta, const core::Variant& aviso,
                const std::string& mensagem) {
    fx->Exec("UPDATE KORVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = :T, NUMERO_BOLETO = :N WHERE CODIGO_BANCO = 1",
             {db::Bind{"T", tipo}, db::Bind{"N", ultimoBanco}});
    fx->Exec(
        "UPDATE KORVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :N, NOSSO_NUMERO_INI = 1, NOSSO_NUMERO_FIM = :F, "
        "QUANTIDADE_RESTA_MSG = :R, FLAG_MENSAGEM = :A WHERE SEQUENCIAL_CONTA_CORRENTE = 12",
        {db::Bind{"N", ultimoConta}, db::Bind{"F", fim}, db::Bind{"R", resta}, db::Bind{"A", aviso}});
    // The handler has to be registered before the check runs, since the window opens inside that
    // call. Clicking OK closes it and lets the check return.
    if (!mensagem.empty())
      host->Expect("F_MensagemNossoNumero", [&](ui::TForm& f) {
        auto& m = static_cast<TF_MensagemNossoNumero&>(f);
        EXPECT_EQ(m.lblMensagem->Caption(), mensagem);
        EXPECT_EQ(m.SeqNumeroConta.AsInteger(), 12);
        EXPECT_EQ(m.Caption(), "Limite da Faixa de Nosso Número atingido ...");
        m.btnOk->Click();
        return 0;
      });
    bool esgotada = VerificarFaixaNossoNumero(1, 12);
    // An expected window that never opened stays pending; without this line the handler's checks
    // would be skipped silently.
    EXPECT_EQ(host->Pending(), 0) << "the warning was not shown";
    return esgotada;
  }
};

// `atual` is the next number to be used, one above the last number stored, so a last number of 999
// is shown as 1000.
std::string Mensagem(const std::string& inicio, const std::string& atual, const std::string& limite) {
  return inicio + "\rNosso-Número: \r Atual  -> " + atual + "\r Limite -> " + limite +
         "\r\rEntre em contato com o Banco Banco do Brasil, para obter uma nova faixa.";
}

// The next number is the last plus one. Reaching the range end already warns, but only passing it
// answers true: with an end of 1000, a last number of 999 warns and returns false, and 1000 gives
// 1001 and returns true. This warning ignores the flag, while the "running out" one needs it set
// and few enough numbers left: 900 leaves 100, within 150, and 849 leaves 151.
TEST_F(FaixaNossoNumero, WarnsAtTheBoundariesOfTheRange) {
  const core::Variant N = core::Variant::Null();
  struct Caso {
    const char* nome;
    // The numbering kind picks which of the two last numbers counts. The other one is given a
    // value that would change the outcome: in "per account, ending" the bank's 999 would report
    // the range as finished, while the account's 900 only warns.
    core::Variant tipo, ultimoBanco, ultimoConta, fim, resta, aviso;
    std::string mensagem;
    bool esgotada;
  } casos[] = {
      {"last number 999 of 1000: the last one is still free", "B", 999, 5, 1000, N, N,
       Mensagem("A faixa de nosso-número acabou!", "1000", "1000"), false},
      {"last number 1000 of 1000", "B", 1000, 5, 1000, N, N,
       Mensagem("A faixa de nosso-número acabou!", "1001", "1000"), true},
      {"no numbering kind counts as per bank", N, 1200, 5, 1000, 0, 0,
       Mensagem("A faixa de nosso-número acabou!", "1201", "1000"), true},
      {"150 left of the warning's 150, warning wanted", "B", 900, 5, 1000, 150, 1,
       Mensagem("A faixa de nosso-número atual está acabando!!", "901", "1000"), false},
      {"the same without the warning", "B", 900, 5, 1000, 150, 0, "", false},
      {"more left than the warning's count", "B", 849, 5, 1000, 150, 1, "", false},
      {"per account: the account's own last number and its name", "C", 5, 999, 1000, N, N,
       Mensagem("A faixa de nosso-número da conta corrente 12345-6(Conta Movimento) acabou!", "1000", "1000"),
       false},
      {"per account, ending", "C", 999, 900, 1000, 150, 1,
       Mensagem("A faixa de nosso-número atual da conta corrente 12345-6(Conta Movimento) está acabando!!", "901",
                "1000"),
       false},
      {"an account without a range end is not checked", "B", 5000, 5, N, 150, 1, "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(Verifica(c.tipo, c.ultimoBanco, c.ultimoConta, c.fim, c.resta, c.aviso, c.mensagem), c.esgotada);
  }
}

// Covers three ways of finding no range: an account that does not exist, null arguments and a read
// that fails. Each must answer false, because true would mean an exhausted range.
TEST_F(FaixaNossoNumero, AnUnknownAccountOrAFailedReadShowsNothingAndStopsNothing) {
  EXPECT_FALSE(VerificarFaixaNossoNumero(1, 99));
  EXPECT_FALSE(VerificarFaixaNossoNumero(core::Variant::Null(), core::Variant::Null()));
  // Comes last, since the check for account 12 cannot be read once the table is gone.
  fx->Exec("DROP TABLE KORVA_FIN.AGENCIA");
  EXPECT_FALSE(VerificarFaixaNossoNumero(1, 12));
  EXPECT_TRUE(host->Shown().empty());
}

}  // namespace
