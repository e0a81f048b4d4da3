// The manager's CT-e page: which CT-es it lists, what it shows of each and
// which rows start checked.
#include <gtest/gtest.h>

#include "edoc/tests/CTeFixture.h"

namespace edoctest {
namespace {

using nf::edoc::TF_eDoc;

// Builds a date-time to the whole second, as the protocol columns print it: (2026, 3, 2, 9, 31, 5)
// shows as 02/03/2026 09:31:05.
core::Variant Momento(int ano, int mes, int dia, int h, int m, int s) {
  return core::Variant::FromDate(core::EncodeDate(ano, mes, dia) + core::EncodeTime(h, m, s, 0));
}

class PaginaCTeTest : public CTeTest {};

TEST_F(PaginaCTeTest, PageListsClosedCTesOfTheKeyListWithEmitterCategoryAndCarrierInsurance) {
  fx->Seed("KORVA_FIS.CATEGORIA_CTE", {{{"ID_CATEGORIA_CTE", 3}, {"DESCRICAO", "Manual"}, {"DOCUMENTO_MANUAL", 1}}});
  // The four listed CT-es differ in situation and type, and their document numbers run out of step
  // with their ids, so a wrong order or a mixed-up label changes the expected lines.
  SeedCTe(1, "P", {{"NUMERO_DOCUMENTO", 2010}, {"TIPO_CTE", 1}, {"VALOR_PREST_SERVICO_TOTAL", 1234.5},
                   {"VALOR_PRESTACAO_SERVICO_TOTAL", 1234567.8}, {"VALOR_TOTAL_CARGA", 0}});
  SeedCTe(2, "A", {{"NUMERO_DOCUMENTO", 2005}, {"FORMA_EMISSAO", 5}, {"NUMERO_PROTOCOLO", "135260000000001"},
                   {"DATA_AUTORIZACAO", Momento(2026, 3, 2, 9, 31, 5)}});
  SeedCTe(3, "D", {{"NUMERO_DOCUMENTO", 2020}, {"TIPO_CTE", 3}, {"ID_CATEGORIA_CTE", 3}});
  SeedCTe(4, "C", {{"NUMERO_DOCUMENTO", 2001}, {"TIPO_CTE", 2}, {"FORMA_EMISSAO", 8},
                   {"NUMERO_PROTOCOLO", "135260000000004"}, {"DATA_AUTORIZACAO", Momento(2026, 3, 1, 8, 0, 0)},
                   {"NUMERO_PROTOCOLO_CANCELAMENTO", "135260000000044"},
                   {"DATA_CANCELAMENTO", Momento(2026, 3, 3, 17, 45, 9)}});
  // Not closed, and not in the key list: neither shows.
  SeedCTe(5, "P", {{"FECHADO", 0}});
  // CT-e 6 is seeded in a situation that would be listed and then loses its row under key 15,
  // which leaves the key list as the reason for its absence.
  SeedCTe(6, "P");
  fx->Exec("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 15 AND NUMERO = 6");
  // CT-e 1 has two carrier rows (the lowest id shows) and one of another
  // party; CT-e 3 has none and still shows.
  fx->Seed("KORVA_FIS.CTE_SEGURO",
           {{{"ID_CTE_SEGURO", 12}, {"ID_CTE", 1}, {"RESPONSAVEL_SEGURO", 4}, {"NUMERO_AVERBACAO", "AV-12"},
             {"SITUACAO_AVERBACAO", "P"}},
            {{"ID_CTE_SEGURO", 11}, {"ID_CTE", 1}, {"RESPONSAVEL_SEGURO", 4}, {"NUMERO_AVERBACAO", "AV-11"},
             {"SITUACAO_AVERBACAO", "A"}},
            {{"ID_CTE_SEGURO", 10}, {"ID_CTE", 1}, {"RESPONSAVEL_SEGURO", 1}, {"NUMERO_AVERBACAO", "AV-10"},
             {"SITUACAO_AVERBACAO", "C"}},
            {{"ID_CTE_SEGURO", 20}, {"ID_CTE", 2}, {"RESPONSAVEL_SEGURO", 4}, {"NUMERO_AVERBACAO", "AV-20"},
             {"SITUACAO_AVERBACAO", "C"}},
            {{"ID_CTE_SEGURO", 30}, {"ID_CTE", 4}, {"RESPONSAVEL_SEGURO", 4}, {"NUMERO_AVERBACAO", "AV-30"},
             {"SITUACAO_AVERBACAO", "P"}}});

  // The rows are copied to strings while the form is open, since the dataset belongs to it; the
  // comparison waits until the manager has been released.
  std::vector<std::string> linhas;
  std::vector<std::string> valores;
  host->Expect("F_eDoc", [&](ui::TForm& f) {
    db::TQuery& q = static_cast<TF_eDoc&>(f).Q_Cte;
    // Null and empty must stay apart: CT-e 3 has no insurance row and gives <null>, while a
    // missing protocol is expected as " - ".
    auto texto = [&q](const char* campo) {
      const db::TField& c = q.FieldByName(campo);
      return c.IsNull() ? std::string("<null>") : c.AsString();
    };
    for (q.First(); !q.Eof(); q.Next()) {
      std::string linha;
      for (const char* campo : {"NUMERO_DOCUMENTO", "SEL", "ID_NOTA_FISCAL", "CNPJ", "NOME", "NUMERO_AVERBACAO",
                                "SITUACAO_AVERBACAO", "SITUACAO_NOTA", "MODO", "DESCRICAO_TIPO_CTE", "PROTOCOLO",
                                "PROTOCOLO_CANCELAMENTO"})
        linha += (linha.empty() ? "" : "|") + texto(campo);
      linhas.push_back(linha);
    }
    // The loop above ends at Eof, so the cursor is put back before the search. Locate moves to
    // CT-e 1, the third row in document order; "?" would show that it was not found. DisplayText
    // applies the field's display format, which AsString in the lambda does not promise.
    q.First();
    for (const char* campo : {"VALOR_PREST_SERVICO_TOTAL", "VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_TOTAL_CARGA"})
      valores.push_back(q.Locate("ID_CTE", core::Variant(1)) ? q.FieldByName(campo).DisplayText() : "?");
    return ui::mrCancel;
  });
  CriaGerenciador().gerenciarCTe();
  Libera();

  const std::string emitente = std::string(kCnpjEmpresa) + "|Frigorífico Modelo Transportes|";
  // Rows come by document number, not by id: 2001 is CT-e 4 and 2005 is CT-e 2. Of these four, the
  // one in 'P' is the one expected with SEL 1.
  EXPECT_EQ(linhas, (std::vector<std::string>{
                        "2001|0|4|" + emitente + "AV-30|Proc|Cancelada|SVC-SP|Anulação de Valores|"
                            "135260000000004 - 01/03/2026 08:00:00|135260000000044 - 03/03/2026 17:45:09",
                        "2005|0|2|" + emitente + "AV-20|Canc|Autorizada|FS-DA|Normal|"
                            "135260000000001 - 02/03/2026 09:31:05| - ",
                        "2010|1|1|" + emitente + "AV-11|Aut|Processamento|Normal|Complemento de Valores| - | - ",
                        // Typed by hand: listed, but never checked to start with.
                        "2020|0|3|" + emitente + "<null>|<null>|Digitação|Normal|Substitutivo| - | - ",
                    }));
  // Zero is expected as "0,00" and not as blank, and millions get a second separator.
  EXPECT_EQ(valores, (std::vector<std::string>{"1.234,50", "1.234.567,80", "0,00"}));
}

TEST_F(PaginaCTeTest, SelectionTellsEachCTesFreightLetterAndWhetherItWasPrinted) {
  // Three CT-es cover the three cases: a letter that was printed, a letter never printed and no
  // letter at all.
  SeedCTe(1, "D");
  SeedCTe(2, "D");
  SeedCTe(3, "D");
  fx->Seed("KORVA_FIS.CTE_CARTA_FRETE", {{{"SEQUENCIAL_CARTA_FRETE", 71}, {"ID_CTE", 1}},
                                         {{"SEQUENCIAL_CARTA_FRETE", 72}, {"ID_CTE", 2}}});
  // Letter 71 was printed twice; 72 never.
  fx->Seed("KORVA_FIS.CTE_CARTA_FRETE_EMISSAO", {{{"ID_CTE_CARTA_FRETE_EMISSAO", 1}, {"ID_CTE_CARTA_FRETE", 71}},
                                                 {{"ID_CTE_CARTA_FRETE_EMISSAO", 2}, {"ID_CTE_CARTA_FRETE", 71}}});
  std::vector<std::string> linhas;
  AbreCTe([&](TF_eDoc& f) {
    db::TQuery& sel = f.selecionarCTe();
    for (sel.First(); !sel.Eof(); sel.Next()) {
      const db::TField& carta = sel.FieldByName("SEQUENCIAL_CARTA_FRETE");
      linhas.push_back(sel.FieldByName("ID_CTE").AsString() + "|" + (carta.IsNull() ? "<null>" : carta.AsString()) +
                       "|" + sel.FieldByName("IMPRESSA").AsString());
    }
  });
  // CT-e 1 has two print rows and still yields one line: printing is told as 0 or 1 and must not
  // multiply the selection, or the CT-e would be handled twice. Without a letter the number is
  // Null, but IMPRESSA is 0.
  EXPECT_EQ(linhas, (std::vector<std::string>{"1|71|1", "2|72|0", "3|<null>|0"}));
}

}  // namespace
}  // namespace edoctest
