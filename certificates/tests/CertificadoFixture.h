// The fixture of the certificate and permit tests: fresh module-wide objects,
// an embedded database with the order, lot and invoice tables, DBSync with
// the fixture's session, a host certificate form owned by the test with the
// print job open on RDprint1, and helpers that seed orders as the host keeps
// them and fill the form through the host's own filling routine.
#pragma once
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/PrintCommand.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/ui/Application.h"
#include "runtime/DataModule.h"
#include "runtime/Globals.h"
#include "runtime/Lifecycle.h"
#include "testkit/ModuleExports.h"
#include "testkit/DbFixture.h"
#include "testkit/RecordingPrinter.h"
#include "testkit/ScriptedUi.h"

namespace nftest {

struct PedidoTeste {
  int64_t pedido = 0;
  int itens = 1;
  std::string observacao{};
  int comestivel = 1;  // -1: the invoice carries no product row at all
  int cliente = 10;
  int empresa = 1;
};

// Sets an environment variable (nullptr: unsets it) for the life of the
// object.
class Ambiente {
public:
  Ambiente(const char* nome, const char* valor) : nome_(nome) {
    if (const char* antes = std::getenv(nome)) antes_ = antes, tinha_ = true;
    if (valor) setenv(nome, valor, 1);
    else unsetenv(nome);
  }
  ~Ambiente() {
    if (tinha_) setenv(nome_.c_str(), antes_.c_str(), 1);
    else unsetenv(nome_.c_str());
  }
  Ambiente(const Ambiente&) = delete;
  Ambiente& operator=(const Ambiente&) = delete;

private:
  std::string nome_, antes_;
  bool tinha_ = false;
};

class CertificadoTest : public testkit::UiTest {
protected:
  void SetUp() override {
    testkit::UiTest::SetUp();
    testkit::modulo::LibExit();
    nf::CriaObjetosGlobais();
    ASSERT_EQ(nf::FalhaCarga(), "");
    testkit::DbFixtureOptions o;
    o.schemas = {"KORVA", "KORVA_FIN", "KORVA_FIS", "KORVA_MAT", "KORVA_PCP", "KORVA_VEN", "KORVA_VEN_PEDIDOS"};
    fx = std::make_unique<testkit::DbFixture>(o);
    fx->Database().SetHandle(nullptr);
    fx->Database().SetDatabaseName("Fixture_Base");
    testkit::modulo::DBSync(nullptr, fx->Handle().get());
    fx->Exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE, UF, SIF) "
             "VALUES (1, 'NEBRASCO ALIMENTOS S/A', 'CAMPO GRANDE', 'MS', 1234)");
    fx->Exec("INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, IMPRIME_DADOS_CERTIFICADO, SOMA_FRETE_NOTA) "
             "VALUES (1, 0, 0)");
    fx->Exec("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, NOME, UF, CIDADE) VALUES (10, 'MERCADO SUL', 'SP', 'SANTOS')");
    fx->Exec("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, NOME, UF, CIDADE) VALUES (11, 'ATACADO NORTE', 'PA', 'BELEM')");
    ui::Application()->CreateForm(form);
    form->RDprint1->Abrir();
    form->RDprint2->Abrir();
    fx->ClearLog();
  }

  void TearDown() override {
    if (form) {
      if (form->RDprint1->Aberto()) form->RDprint1->Abortar();
      if (form->RDprint2->Aberto()) form->RDprint2->Abortar();
      form->Free();
      form = nullptr;
    }
    testkit::modulo::LibExit();
    fx.reset();
    testkit::UiTest::TearDown();
  }

  // One order of the company (1 unless said) with its invoice (number 3000 + the order's last
  // digits), `itens` products "PRODUTO nn" (weight 100.5 * n, quantity n),
  // each order line with a lot of the company's SIF and the first line also
  // one of another SIF.
  void Pedido(const PedidoTeste& p) {
    int64_t nota = p.pedido;
    fx->Exec("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, MARCA, "
             "OBSERVACAO_CERTIFICADO) VALUES (:P, :E, :C, 'NEBRASCO', :O)",
             {db::Bind{"P", p.pedido}, db::Bind{"E", p.empresa}, db::Bind{"C", p.cliente}, db::Bind{"O", p.observacao}});
    fx->Exec("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, "
             "NUMERO_NOTA, SERIE, STATUS, DATA_EMISSAO, PLACA_VEICULO, DESCRICAO_VEICULO, NUMERO_LACRE, HORA_LACRE) "
             "VALUES (:N, :E, :P, :NUM, '1', 'I', TO_DATE('25/02/2026','DD/MM/YYYY'), 'ABC1D23', 'CARRETA', "
             "'LAC-77', '18:30')",
             {db::Bind{"N", nota}, db::Bind{"E", p.empresa}, db::Bind{"P", p.pedido}, db::Bind{"NUM", 3000 + p.pedido % 1000}});
    for (int i = 1; i <= p.itens; ++i) {
      int64_t produto = p.pedido * 100 + i;
      int64_t item = p.pedido * 100 + i;
      fx->Exec("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, COMESTIVEL, NATUREZA_VOLUME) "
               "VALUES (:P, :D, :C, 'CAIXAS')",
               {db::Bind{"P", produto}, db::Bind{"D", "PRODUTO " + core::FormatFloat("00", i)},
                db::Bind{"C", p.comestivel < 0 ? 1 : p.comestivel}});
      if (p.comestivel >= 0)
        fx->Exec("INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
                 "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (:I, :N, :P, :Q, :W)",
                 {db::Bind{"I", item}, db::Bind{"N", nota}, db::Bind{"P", produto}, db::Bind{"Q", i}, db::Bind{"W", 100.5 * i}});
      fx->Exec("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
               "VALUES (:I, :P, :PR)",
               {db::Bind{"I", item}, db::Bind{"P", p.pedido}, db::Bind{"PR", produto}});
      fx->Exec("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (:L, :I)",
               {db::Bind{"L", item}, db::Bind{"I", item}});
      fx->Exec("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF) "
               "VALUES (:L, :I, '1234')",
               {db::Bind{"L", item * 10}, db::Bind{"I", item}});
      if (i == 1)
        fx->Exec("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF) "
                 "VALUES (:L, :I, '9999')",
                 {db::Bind{"L", item * 10 + 1}, db::Bind{"I", item}});
    }
  }

  void Preenche(host::OpcoesCertificado o = {}) {
    host::PreencheCertificado(fx->Session(), *form, o);
    fx->ClearLog();
  }

  // Reopens the item dataset with `de` replaced by `para` in its SQL, on its
  // first row (to tell apart columns the host's query fills alike).
  void TrocaNosItens(const std::string& de, const std::string& para) {
    db::TQuery& q = *form->Q_RelatorioFrig;
    std::string sql = q.SQL.Text();
    size_t at = sql.find(de);
    ASSERT_NE(at, std::string::npos) << de;
    q.Close();
    q.SQL.SetText(sql.replace(at, de.size(), para));
    q.Open();
    fx->ClearLog();
  }

  // The site's billing method "METODO_C" (a text column of the
  // configuration table).
  void UsaMetodoC() {
    fx->Exec("DROP TABLE KORVA.CONFIG_KORVA");
    fx->Exec("CREATE TABLE KORVA.CONFIG_KORVA (CALCULO_FATURAMENTO VARCHAR2(20))");
    fx->Exec("INSERT INTO KORVA.CONFIG_KORVA (CALCULO_FATURAMENTO) VALUES ('METODO_C')");
  }

  // A fresh job on RDprint1 for another run in the same test.
  void NovoTrabalho() {
    form->RDprint1->Abortar();
    form->RDprint1->Abrir();
  }

  std::string Texto() const { return form->RDprint1->Text(); }
  std::vector<std::string> Linhas(int pagina) const { return form->RDprint1->PageLines(pagina); }
  // The line's text from column `coluna` on (1-based), right blanks trimmed.
  std::string Em(int pagina, int linha, int coluna) const {
    auto l = Linhas(pagina);
    if (linha < 1 || linha > static_cast<int>(l.size())) return "";
    return core::TrimRight(core::Copy(l[linha - 1], coluna, 1000));
  }

  // A line holding the texts at their columns, read from column `desde`.
  static std::string Campos(int desde, std::vector<std::pair<int, std::string>> campos) {
    std::u32string l;
    for (const auto& [coluna, texto] : campos) {
      std::u32string t = core::ToU32(texto);
      size_t at = static_cast<size_t>(coluna - 1);
      if (l.size() < at + t.size()) l.resize(at + t.size(), U' ');
      l.replace(at, t.size(), t);
    }
    return core::TrimRight(core::Copy(core::FromU32(l), desde, 1000));
  }

  // TIPO_DOCUMENTO/NUMERO_DOCUMENTO of a lot ("" when not stamped).
  std::string Carimbo(int64_t lote) {
    core::Variant t = fx->Scalar("SELECT TIPO_DOCUMENTO FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :L",
                                 {db::Bind{"L", lote}});
    if (t.IsNullOrEmpty()) return "";
    core::Variant n = fx->Scalar("SELECT NUMERO_DOCUMENTO FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :L",
                                 {db::Bind{"L", lote}});
    return t.AsString() + "/" + n.AsString();
  }
  int64_t Carimbados() {
    return fx->Scalar("SELECT COUNT(*) FROM KORVA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL").AsInt64();
  }
  // Statements of the log that contain `texto`.
  std::vector<std::string> Sql(const std::string& texto) {
    std::vector<std::string> out;
    for (const auto& s : fx->LoggedSql())
      if (s.find(texto) != std::string::npos) out.push_back(s);
    return out;
  }

  std::unique_ptr<testkit::DbFixture> fx;
  host::TF_CertificadoInspecao* form = nullptr;
};

}  // namespace nftest
