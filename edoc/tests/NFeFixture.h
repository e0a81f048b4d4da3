// NF-e documents for the text and send tests: an issuer, a recipient and a
// carrier with their addresses, an invoice row as the host's generation
// leaves it, items, and the access keys with their check digit.
#pragma once
#include <string>

#include "edoc/tests/GerenciadorFixture.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "runtime/Library.h"

namespace edoctest {

// A 44-digit key of company 12345678000199 (SP, March 2026, model 55,
// series 1) with its check digit.
inline std::string ChaveNFe(int numero, int forma = 1, const std::string& modelo = "55") {
  char base[64];
  // The widths add up to 43 digits: 6 for state, year and month, 14 for the CNPJ, 2 for the model,
  // 3 for the series, 9 for the number, 1 for the form and 8 for the number again. The weighting
  // below starts at index 42, so `forma` has to stay one digit, `modelo` two and `numero` below
  // 100000000; otherwise the check digit covers the wrong digits.
  std::snprintf(base, sizeof base, "352603%s%s001%09d%d%08d", kCnpjEmpresa, modelo.c_str(), numero, forma, numero);
  std::string chave = base;
  int soma = 0, peso = 2;
  for (int i = 42; i >= 0; --i) {
    soma += (chave[i] - '0') * peso;
    // Modulo 11 runs from the rightmost digit with weights 2 to 9 and starts over at 2 after 9, so
    // the direction of the loop matters as much as the weights.
    peso = peso == 9 ? 2 : peso + 1;
  }
  // Remainders 0 and 1 would give 11 and 10, which do not fit one digit, so both become 0. Number
  // 1010 with the defaults sums to 523; 523 % 11 is 6 and the key ends in 11 - 6 = 5.
  int dv = 11 - soma % 11;
  return chave + static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

class NFeTest : public GerenciadorTest {
protected:
  void SetUp() override {
    // The base comes first because it provides `fx`, and because the updates below change rows
    // that must already exist.
    GerenciadorTest::SetUp();
    fx->Exec(
        "UPDATE KORVA_FIS.EMPRESA SET NOME_FANTASIA = 'Modelo', LOGRADOURO = 'Rod. SP-101', NUMERO = 'km 12', "
        "BAIRRO = 'Distrito Industrial', CODIGO_MUNICIPIO = '3509502', CEP = '13.050-000', TELEFONE = '(19) 3222-1000', "
        "INSCRICAO_ESTADUAL = '244.123.456.110', REGIME_TRIBUTARIO = 3");
    fx->Exec("UPDATE KORVA_NFE.PARAMETROS SET VERSAO_XML = '4.00', IDENTIFICACAO_AMBIENTE_NFE = 1");
    // Entity 300 is the recipient SeedNFe points to; 400 gives carrier 40 its name and address
    // through the TRANSPORTADORA row below. The customer row shares code 3001 with entity 300.
    fx->Seed("KORVA_VEN.ENTIDADE",
             {{{"ID_ENTIDADE", 300}, {"CODIGO_ENTIDADE", 3001}, {"NOME", "Supermercado Bom Preço Ltda"},
               {"CPF_CNPJ", "11.222.333/0001-44"}, {"INDICADOR_IE", 1}, {"INSCRICAO_ESTADUAL", "110.042.490.114"},
               {"LOGRADOURO", "Av. Paulista"}, {"NUMERO", "1000"}, {"BAIRRO", "Bela Vista"},
               {"CODIGO_MUNICIPIO", "3550308"}, {"MUNICIPIO", "São Paulo"}, {"UF", "SP"}, {"CEP", "01310-100"}},
              {{"ID_ENTIDADE", 400}, {"CODIGO_ENTIDADE", 4001}, {"NOME", "Transportes Rápidos SA"},
               {"CPF_CNPJ", "55.666.777/0001-88"}, {"INSCRICAO_ESTADUAL", "123.456.789.000"},
               {"LOGRADOURO", "Rua das Cargas"}, {"NUMERO", "50"}, {"MUNICIPIO", "Jundiaí"}, {"UF", "SP"}}});
    fx->Seed("KORVA_VEN.TRANSPORTADORA", {{{"ID_TRANSPORTADORA", 40}, {"ID_ENTIDADE", 400}}});
    // The e-mail is stored with blanks at both ends, so a reader that does not trim it passes them
    // on.
    fx->Seed("KORVA_FIN.CLIENTE", {{{"CODIGO_CLIENTE", 3001}, {"NOME", "Supermercado Bom Preço Ltda"},
                                    {"UF", "SP"}, {"CONSUMIDOR_FINAL", 0}, {"EMAIL", "  fiscal@bompreco.com.br "}}});
  }

  // An outgoing invoice in typing with its key, recipient, carrier and
  // totals; `extra` replaces or adds columns.
  void SeedNFe(int id, const testkit::Row& extra = {}) {
    // For id 10 the number is 1010 and SENHA_CHAVE_ACESSO is 00001010, the same eight digits the
    // key carries before its check digit. That match holds while 1000 + id has four digits.
    // DATA_CRIACAO grows by a thousandth of a day per id (id 10 is 14 min 24 s after midnight), so
    // invoices sort by creation as they do by id.
    testkit::Row row = {{"CHAVE_ACESSO", ChaveNFe(1000 + id)},
                        {"SENHA_CHAVE_ACESSO", "0000" + std::to_string(1000 + id)},
                        {"NATUREZA_OPERACAO", "VENDA DE PRODUCAO"},
                        {"FINALIDADE_EMISSAO", 1},
                        {"DATA_EMISSAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2) + core::EncodeTime(9, 30, 0, 0))},
                        {"DATA_SAIDA_ENTRADA", core::Variant::FromDate(core::EncodeDate(2026, 3, 2) + core::EncodeTime(9, 45, 0, 0))},
                        {"DATA_CRIACAO", core::Variant::FromDate(core::EncodeDate(2026, 3, 2) + id / 1000.0)},
                        {"ID_ENTIDADE_DEST", 300},
                        {"CODIGO_CLIENTE", 3001},
                        {"ID_TRANSPORTADORA", 40},
                        {"MODALIDADE_FRETE", 0},
                        {"VALOR_BASE_ICMS", 1500.5},
                        {"VALOR_ICMS", 180.06},
                        {"VALOR_PRODUTOS", 1500.5},
                        {"VALOR_TOTAL", 1500.5},
                        {"QUANTIDADE_VOLUMES", 10},
                        {"ESPECIE_VOLUMES", "CAIXA"},
                        {"PESO_LIQUIDO", 250.5},
                        {"PESO_BRUTO", 262},
                        {"FORMA_PGTO_SEFAZ", "15"}};
    // Replacing in place keeps each column once in the row; appending an override next to its
    // default would hand the insert the same column twice.
    for (const auto& [nome, valor] : extra) {
      bool achou = false;
      for (auto& col : row)
        if (col.first == nome) {
          col.second = valor;
          achou = true;
        }
      if (!achou) row.emplace_back(nome, valor);
    }
    // Callers such as PosEmissaoTest::Nota pass SITUACAO in `extra`; it then travels in `row`
    // beside this "D", and their checks rely on the row's value winning.
    SeedNota(id, "D", row);
  }

  // One item of the invoice (ICMS 00 at 12%, PIS and COFINS 01).
  void SeedItem(int idItem, int idNota, int numero, const testkit::Row& extra = {}) {
    // The amounts are fixed figures, not computed: 12% of 1500.50 is 180.06, while 100.5 x 14.93
    // is 1500.465 and is stored as 1500.5. They equal the header totals of SeedNFe for one item,
    // so a second item or another price needs matching overrides in both.
    testkit::Row row = {{"ID_ITEM_NOTA", idItem},
                        {"ID_NOTA_FISCAL", idNota},
                        {"NUMERO_ITEM", numero},
                        {"CST_ICMS", "000"},
                        {"CPROD_I02", "PRD-" + std::to_string(numero)},
                        {"CEAN_I03", "7891234567895"},
                        {"CEANTRIB_I12", "7891234567895"},
                        {"XPROD_I04", "CARNE BOVINA CONGELADA"},
                        {"NCM_I05", "02023000"},
                        {"CFOP_I08", "5101"},
                        {"UCOM_I09", "KG"},
                        {"QCOM_I10", 100.5},
                        {"VUNCOM_I10A", 14.93},
                        {"VPROD_I11", 1500.5},
                        {"UTRIB_I13", "KG"},
                        {"QTRIB_I14", 100.5},
                        {"VUNTRIB_I14A", 14.93},
                        {"ORIG_N11", "0"},
                        {"CST_N12", "00"},
                        {"MODBC_N13", "3"},
                        {"VBC_N15", 1500.5},
                        {"PICMS_N16", 12},
                        {"VICMS_N17", 180.06},
                        {"CST_Q06", "01"},
                        {"CST_S06", "01"}};
    for (const auto& [nome, valor] : extra) {
      bool achou = false;
      for (auto& col : row)
        if (col.first == nome) {
          col.second = valor;
          achou = true;
        }
      if (!achou) row.emplace_back(nome, valor);
    }
    fx->Seed("KORVA_NFE.ITEM_NOTA", {row});
  }

  // The TX2 of the invoice as the manager builds it (the manager parameters
  // and sales parameters of its company read, the environment label as the
  // status gave it).
  nf::edoc::TNFe Texto(int id, const std::string& ambiente = "Produção") {
    // An open manager is reused, otherwise one is created. Reuse is why the query is closed before
    // the new id is bound and why the parameters are marked as not opened: the form could
    // otherwise keep what it read for an earlier call.
    nf::edoc::TF_eDoc& f = nf::edoc::F_eDoc ? *nf::edoc::F_eDoc : CriaGerenciador();
    f.lblAmbiente->SetCaption(ambiente);
    f.Q_NFe.Close();
    f.Q_NFe.ParamByName("id_nota_fiscal").SetAsInteger(id);
    f.Q_NFe.Open();
    f.ParametrosAbertos = false;
    nf::edoc::TNFe nfe;
    nfe.id_nota = id;
    f.montarTX2NFe(nfe);
    return nfe;
  }
};

// The numbers under a key of the manager's selections, ascending, joined by ",".
inline std::string Chave(int chave) {
  db::TQuery q;
  q.SetDatabaseName(nf::kDataBase);
  q.SQL.SetText("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = :C ORDER BY NUMERO");
  q.ParamByName("C").SetAsInteger(chave);
  q.Open();
  std::string out;
  // No rows give an empty string, which the tests read as a cleared key. Numbers are not made
  // distinct, so 10 stored twice shows as "10,10".
  for (; !q.Eof(); q.Next()) out += (out.empty() ? "" : ",") + core::FormatFloat("0", q.Fields()[0].AsFloat());
  return out;
}

}  // namespace edoctest
