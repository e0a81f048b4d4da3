// Observations of invoices on a load list: the selection check, the dialog
// loaded with the first invoice's text, the question before writing to
// several, the save that changes only invoices in typing, the read-only
// memo of a cancelled selection, and "&Sair" and failures that write nothing.
#include <gtest/gtest.h>

#include "edoc/eDocObservacao.h"
#include "edoc/tests/GerenciadorFixture.h"
#include "runtime/Library.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;
using nf::edoc::TF_eDocObservacao;
using testkit::UiDriver;

const char* const kVarias =
    "Atenção! Existe mais de uma NFe selecionada. Esta observação será aplicada em todas NFe´s "
    "selecionadas.\rCofirma a operação?";
const char* const kSomenteDigitacao = "Somente é permitido alterar observações de notas fiscais em digitaçao!";

class ObservacoesTest : public GerenciadorTest {
protected:
  // Invoice `id` (number 1000 + id) on load list 77 in `situacao`, its
  // outgoing note holding `observacao`.
  void Nota(int id, const std::string& situacao, const std::string& observacao) {
    SeedNota(id, situacao, {{"SEQUENCIAL_NOTA", 500 + id}});
    fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 500 + id},
                                       {"CODIGO_EMPRESA", 1},
                                       {"SEQUENCIAL_ROMANEIO", 77},
                                       {"ID_NOTA_FISCAL", id},
                                       {"OBSERVACOES_CORPO", observacao}}});
  }
  // Opens the manager on load list 77 with every invoice ticked, clicks
  // "Observações" and, when the dialog opens, runs `dialogo` on it.
  void Observacoes(std::function<void(TF_eDocObservacao&)> dialogo) {
    nf::InsereClausulaIn(14, core::Variant(77));
    host->Expect("F_eDoc", [this, dialogo](ui::TForm& form) {
      auto& f = static_cast<TF_eDoc&>(form);
      EXPECT_TRUE(UiDriver::Click(*f.b_SelecionarTodos));
      if (dialogo)
        host->Expect("F_eDocObservacao", [dialogo](ui::TForm& d) {
          dialogo(static_cast<TF_eDocObservacao&>(d));
          return ui::mrCancel;
        });
      EXPECT_TRUE(UiDriver::Click(*f.btnObservacoes));
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
  std::string Obs(int id) {
    return fx->Scalar("SELECT NVL(OBSERVACOES_CORPO, '-') FROM KORVA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = " +
                      std::to_string(id))
        .AsString();
  }
};

TEST_F(ObservacoesTest, InvoicesInTypingTakeTheTextAfterTheQuestion) {
  for (int resposta : {ui::mrNo, ui::mrYes}) {
    SCOPED_TRACE(resposta);
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_SAIDA");
    Nota(1, "D", "Entregar pela manhã");
    Nota(2, "D", "Outra");
    dialogs->Expect(kVarias, ui::TMsgDlgType::mtWarning, resposta, "Atenção");
    Observacoes([](TF_eDocObservacao& d) {
      EXPECT_EQ(d.Caption(), "Observações");
      EXPECT_FALSE(d.B_Novo->Visible());
      EXPECT_FALSE(d.DBMemo1->ReadOnly);
      EXPECT_EQ(d.TextoObservacao(), "Entregar pela manhã");
      UiDriver::Type(*d.DBMemo1, " e conferir lacre");
      EXPECT_TRUE(UiDriver::Click(*d.B_Grava));
      EXPECT_EQ(d.ModalResult(), ui::mrCancel);
    });
    const std::string esperado = resposta == ui::mrYes ? "Entregar pela manhã e conferir lacre" : "";
    EXPECT_EQ(Obs(1), esperado.empty() ? "Entregar pela manhã" : esperado);
    EXPECT_EQ(Obs(2), esperado.empty() ? "Outra" : esperado);
  }
}

TEST_F(ObservacoesTest, SelectionWithoutInvoicesOrWithOnlyIssuedOnesIsRefused) {
  struct Caso {
    std::vector<std::string> situacoes;
    std::string aviso;
  };
  const Caso casos[] = {
      {{}, "Selecione uma nota para prosseguir!"},
      {{"A"}, kSomenteDigitacao},
      {{"D", "P"}, kSomenteDigitacao},
  };
  for (const Caso& c : casos) {
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_SAIDA");
    // An empty list still needs an invoice to open the page; it is unticked.
    int id = 0;
    for (const std::string& s : c.situacoes) Nota(++id, s, "x");
    if (c.situacoes.empty()) Nota(9, "D", "x");
    dialogs->Expect(c.aviso, ui::TMsgDlgType::mtWarning);
    nf::InsereClausulaIn(14, core::Variant(77));
    host->Expect("F_eDoc", [&c](ui::TForm& form) {
      auto& f = static_cast<TF_eDoc&>(form);
      EXPECT_TRUE(UiDriver::Click(c.situacoes.empty() ? *f.b_DesmarcarTodos : *f.b_SelecionarTodos));
      EXPECT_TRUE(UiDriver::Click(*f.btnObservacoes));
      return ui::mrCancel;
    });
    CriaGerenciador().gerenciarRomaneio();
    Libera();
  }
}

TEST_F(ObservacoesTest, OnlyTheSelectedInvoicesInTypingAreWritten) {
  // A cancelled invoice lets the selection through; the issued and the
  // cancelled invoices keep their text, whatever the first one is.
  struct Caso {
    std::vector<std::string> situacoes;
    bool somenteLeitura;
    std::vector<std::string> depois;
  };
  const Caso casos[] = {
      {{"A", "C", "D"}, false, {"obs 1", "obs 2", "obs 1 revista"}},
      {{"C", "A"}, true, {"obs 1", "obs 2"}},
  };
  for (const Caso& c : casos) {
    fx->Exec("DELETE FROM KORVA_NFE.NOTA_FISCAL");
    fx->Exec("DELETE FROM KORVA_MAT.NOTA_SAIDA");
    int id = 0;
    for (const std::string& s : c.situacoes) {
      ++id;
      Nota(id, s, "obs " + std::to_string(id));
    }
    if (c.somenteLeitura) dialogs->Expect(kSomenteDigitacao, ui::TMsgDlgType::mtWarning);
    Observacoes([&c](TF_eDocObservacao& d) {
      EXPECT_EQ(d.DBMemo1->ReadOnly, c.somenteLeitura);
      EXPECT_EQ(d.TextoObservacao(), "obs 1");
      if (!c.somenteLeitura) UiDriver::Type(*d.DBMemo1, " revista");
      UiDriver::Click(*d.B_Grava);
    });
    for (size_t i = 0; i < c.depois.size(); ++i) EXPECT_EQ(Obs(static_cast<int>(i) + 1), c.depois[i]) << i;
  }
}

TEST_F(ObservacoesTest, CancelledInvoiceOpensReadOnly) {
  Nota(1, "C", "Nota cancelada por erro de peso");
  Observacoes([](TF_eDocObservacao& d) {
    EXPECT_TRUE(d.DBMemo1->ReadOnly);
    EXPECT_EQ(d.TextoObservacao(), "Nota cancelada por erro de peso");
    const int beeps = ui::Application()->BeepCount();
    UiDriver::Type(*d.DBMemo1, "x");
    EXPECT_EQ(ui::Application()->BeepCount(), beeps + 1);
    EXPECT_EQ(d.TextoObservacao(), "Nota cancelada por erro de peso");
    UiDriver::Click(*d.B_Sair);
  });
}

TEST_F(ObservacoesTest, KindOfTheLoadedRowChoosesTheTableWritten) {
  // An entry invoice keeps its observation on the entry note; one without a
  // note of either kind is written as an outgoing one (no row changes).
  SeedNota(1, "D", {{"SEQUENCIAL_NOTA", 501}});
  fx->Seed("KORVA_MAT.NOTA_SAIDA", {{{"SEQUENCIAL_NOTA_SAIDA", 501}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 77}}});
  fx->Seed("KORVA_MAT.NOTA_ENTRADA", {{{"SEQUENCIAL_NOTA_ENTRADA", 900}, {"ID_NOTA_FISCAL", 1},
                                       {"OBSERVACOES_ADICIONAIS", "Devolução parcial"}}});
  Observacoes([](TF_eDocObservacao& d) {
    EXPECT_EQ(d.TextoObservacao(), "Devolução parcial");
    UiDriver::Type(*d.DBMemo1, " de 2 caixas");
    UiDriver::Click(*d.B_Grava);
  });
  EXPECT_EQ(fx->Scalar("SELECT OBSERVACOES_ADICIONAIS FROM KORVA_MAT.NOTA_ENTRADA").AsString(),
            "Devolução parcial de 2 caixas");
  fx->Exec("DELETE FROM KORVA_MAT.NOTA_ENTRADA");
  Observacoes([](TF_eDocObservacao& d) {
    EXPECT_EQ(d.TextoObservacao(), "");
    UiDriver::Type(*d.DBMemo1, "Sem nota");
    UiDriver::Click(*d.B_Grava);
  });
  const auto log = fx->StatementLog();
  ASSERT_FALSE(log.empty());
  std::string ultimo;
  for (const auto& e : log)
    if (e.sql.rfind("UPDATE KORVA_MAT.NOTA_", 0) == 0) ultimo = e.sql;
  EXPECT_EQ(ultimo,
            "UPDATE KORVA_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = :OBSERVACOES WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL");
}

TEST_F(ObservacoesTest, ExitAndFailedSaveWriteNothing) {
  Nota(1, "D", "Original");
  Observacoes([](TF_eDocObservacao& d) {
    UiDriver::Type(*d.DBMemo1, " alterada");
    UiDriver::Click(*d.B_Sair);
  });
  EXPECT_EQ(Obs(1), "Original");
  dialogs->Expect(
      "Problemas ao gravar Observações!\rORA-12899: value too large for column \"KORVA_MAT\".\"NOTA_SAIDA\"."
      "\"OBSERVACOES_CORPO\" (actual: 4001, maximum: 4000)",
      ui::TMsgDlgType::mtError);
  Observacoes([](TF_eDocObservacao& d) {
    // The edit left by "&Sair" is gone at the next opening.
    EXPECT_EQ(d.TextoObservacao(), "Original");
    d.DBMemo1->Lines.SetText(std::string(4001, 'x'));
    UiDriver::Click(*d.B_Grava);
    EXPECT_EQ(d.ModalResult(), ui::mrCancel);
  });
  EXPECT_EQ(Obs(1), "Original");
  EXPECT_FALSE(nf::edoc::F_eDocObservacao);
}

}  // namespace
}  // namespace edoctest
