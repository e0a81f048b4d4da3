// The fixture of the Corvalho and Almerind tests: the certificate fixture
// with the load-list tables, one load list with its vehicle, a second
// company (the fixed sender's), invoices seeded as both the host's item
// query and the layouts' own load-list query read them, the orders grid's
// selection, and the host's manual certificate form filled from typed
// product lines.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "certificates/tests/CertificadoFixture.h"
#include "host/SchemaLoader.h"

namespace nftest {

struct NotaCarga {
  int64_t pedido = 0;
  int64_t nota = 0;  // the invoice's number (NOTA_SAIDA); 0: 3000 + the order's last digits
  int itens = 1;     // "PRODUTO nn": weight 100.5 * n, quantity n
  int cliente = 10;
  std::string observacao{};  // the order's certificate observation
  std::string situacao = "I";
  int64_t romaneio = 1;
};

// One typed product line of the manual certificate.
struct LinhaAvulsa {
  std::string descricao;
  double peso = 0, volume = 0;
};

class CargaTest : public CertificadoTest {
protected:
  void SetUp() override {
    CertificadoTest::SetUp();
    host::LoadSchemas(fx->Session(), {"KORVA_FRO", "KORVA_VEN_ROMANEIO"});
    fx->Exec("UPDATE KORVA_FIS.EMPRESA SET ENDERECO = 'RODOVIA BR 163', NUMERO = 'KM 10', "
             "ESTABELECIMENTO_ORIGEM = 'FRIGORIFICO NEBRASCO - S.I.F 1234' WHERE CODIGO_EMPRESA = 1");
    fx->Exec("INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE, UF) "
             "VALUES (3, 'FRIGORIFICO CORVALHO MATRIZ LTDA', 'DOURADOS', 'MS')");
    fx->Exec("UPDATE KORVA_FIN.CLIENTE SET RAZAO_SOCIAL = NOME, ENDERECO = 'RUA DO PORTO', NUMERO = '7'");
    fx->Exec("INSERT INTO KORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO) VALUES (77, 'CARRETA FRIGORIFICA')");
    fx->Exec("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, PLACA_VEICULO, "
             "NUMERO_LACRE, DATA_SAIDA) VALUES (1, 1, 77, 'ABC1D23', 'LAC-77', "
             "TO_DATE('25/02/2026 18:30', 'DD/MM/YYYY HH24:MI'))");
    // A second load list: another vehicle and seal.
    fx->Exec("INSERT INTO KORVA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, DESCRICAO) VALUES (88, 'TRUCK BAU')");
    fx->Exec("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, PLACA_VEICULO, "
             "NUMERO_LACRE, DATA_SAIDA) VALUES (2, 1, 88, 'XYZ9K87', 'LAC-88', "
             "TO_DATE('26/02/2026 07:15', 'DD/MM/YYYY HH24:MI'))");
    fx->ClearLog();
  }

  // An order of company 1 on load list 1 and its invoice; each product line
  // also has a lot of the company's SIF (the host's data, which these
  // layouts never stamp).
  void Nota(const NotaCarga& n) {
    const int64_t numero = n.nota ? n.nota : 3000 + n.pedido % 1000;
    fx->Exec("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, MARCA, "
             "OBSERVACAO_CERTIFICADO, SEQUENCIAL_ROMANEIO) VALUES (:P, 1, :C, 'NEBRASCO', :O, :R)",
             {db::Bind{"P", n.pedido}, db::Bind{"C", n.cliente}, db::Bind{"O", n.observacao}, db::Bind{"R", n.romaneio}});
    fx->Exec("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, "
             "NUMERO_NOTA, SERIE, STATUS, DATA_EMISSAO, PLACA_VEICULO, DESCRICAO_VEICULO, NUMERO_LACRE, HORA_LACRE, "
             "NOTA_SAIDA, SITUACAO, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, MARCA) "
             "VALUES (:N, 1, :P, :NUM, '1', :S, TO_DATE('25/02/2026','DD/MM/YYYY'), 'ABC1D23', 'CARRETA', "
             "'LAC-77', '18:30', :NUM, :S, :C, :R, 'NEBRASCO')",
             {db::Bind{"N", n.pedido}, db::Bind{"P", n.pedido}, db::Bind{"NUM", numero}, db::Bind{"S", n.situacao}, db::Bind{"C", n.cliente},
              db::Bind{"R", n.romaneio}});
    for (int i = 1; i <= n.itens; ++i) {
      const int64_t produto = n.pedido * 100 + i;
      const std::string descricao = "PRODUTO " + core::FormatFloat("00", i);
      fx->Exec("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, COMESTIVEL, NATUREZA_VOLUME, "
               "CODIGO_PRODUTO, DESCRICAO_FATURAMENTO, ESPECIE_VOLUME, SIF) "
               "VALUES (:P, :D, 1, 'CAIXAS', :P, :D, 'CAIXAS', 4321)",
               {db::Bind{"P", produto}, db::Bind{"D", descricao}});
      fx->Exec("INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
               "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (:I, :N, :P, :Q, :W)",
               {db::Bind{"I", produto}, db::Bind{"N", n.pedido}, db::Bind{"P", produto}, db::Bind{"Q", i}, db::Bind{"W", 100.5 * i}});
      fx->Exec("INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
               "VALUES (:I, :P, :PR)",
               {db::Bind{"I", produto}, db::Bind{"P", n.pedido}, db::Bind{"PR", produto}});
      fx->Exec("INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (:L, :I)",
               {db::Bind{"L", produto}, db::Bind{"I", produto}});
      fx->Exec("INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF) "
               "VALUES (:L, :I, '1234')",
               {db::Bind{"L", produto * 10}, db::Bind{"I", produto}});
    }
  }

  // The options with every edit the layouts read cleared unless given, so
  // that one run's texts never reach the next.
  static std::map<std::string, std::string> Limpos(std::map<std::string, std::string> campos) {
    for (const char* nome : {"Memo1", "AdrockDateTimeEdit3", "edit_data_emissao", "edit_consignatario",
                             "edit_remetente", "edit_embarcador", "edtPontoEmbarque", "edtRemetente",
                             "edtEstabelecimentoOrigem", "edtEmbarcador"})
      campos.emplace(nome, "");
    campos.emplace("edVias", "0");
    campos.emplace("CheckBox2", "0");
    return campos;
  }

  // The host's filling over `pedidos`, then the rows of `selecionados` picked
  // in the orders grid, in that order.
  void PreencheSelecao(const std::vector<int64_t>& pedidos, const std::vector<int64_t>& selecionados,
                       std::map<std::string, std::string> campos = {}) {
    Preenche({.pedidos = pedidos, .campos = Limpos(std::move(campos))});
    ui::IGridData* dados = form->DBGrid2->Data();
    form->DBGrid2->ClearSelection();
    for (int64_t p : selecionados)
      for (int r = 0; r < dados->RecordCount(); ++r)
        if (dados->Value(r, "SEQUENCIAL_PEDIDO").AsInt64() == p) form->DBGrid2->SelectRow(r);
  }

  // The orders under key 0 of the key list, in insertion order.
  std::vector<int64_t> Chave0() {
    std::vector<int64_t> out;
    std::vector<db::Bind> nenhum;
    for (const auto& row :
         fx->Session().Execute("SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY ROWID", nenhum).rows)
      out.push_back(row[0].AsInt64());
    return out;
  }

  std::string Texto2() const { return form->RDprint2->Text(); }
  // RDprint2's line from column `coluna` on, right blanks trimmed.
  std::string Em2(int pagina, int linha, int coluna) const {
    auto l = form->RDprint2->PageLines(pagina);
    if (linha < 1 || linha > static_cast<int>(l.size())) return "";
    return core::TrimRight(core::Copy(l[linha - 1], coluna, 1000));
  }

  // A fresh job on RDprint2.
  void NovoTrabalho2() {
    form->RDprint2->Abortar();
    form->RDprint2->Abrir();
  }

  // The host's manual certificate form, its typed product lines and its
  // company row, with the print job open on its RDprint1.
  host::TF_CertificadoInspecaoAvulsa* Avulsa(const std::vector<LinhaAvulsa>& linhas,
                                               std::map<std::string, std::string> campos = {}) {
    fx->Exec("DELETE FROM KORVA_VEN.TEMP_CERTIFICADO_AVULSA");
    fx->Exec("DELETE FROM KORVA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO > 900000");
    int sequencia = 0;
    for (const auto& l : linhas) {
      ++sequencia;
      const int64_t produto = 900000 + sequencia;
      fx->Exec("INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO_FATURAMENTO, ESPECIE_VOLUME) "
               "VALUES (:P, :D, 'CAIXAS')",
               {db::Bind{"P", produto}, db::Bind{"D", l.descricao}});
      fx->Exec("INSERT INTO KORVA_VEN.TEMP_CERTIFICADO_AVULSA (SEQUENCIA, SEQUENCIAL_PRODUTO, PESO, VOLUME) "
               "VALUES (:S, :P, :W, :V)",
               {db::Bind{"S", sequencia}, db::Bind{"P", produto}, db::Bind{"W", l.peso}, db::Bind{"V", l.volume}});
    }
    if (!avulsa) ui::Application()->CreateForm(avulsa);
    db::TQuery& q = *avulsa->Q_Certificado_Avulsa;
    q.Close();
    q.SQL.SetText(
        "SELECT DECODE(C.DESCRICAO, NULL, NVL(P.DESCRICAO_CERTIFICADO, P.DESCRICAO_FATURAMENTO), C.DESCRICAO) "
        "DESCRICAO, T.PESO, T.VOLUME, P.ESPECIE_VOLUME NATUREZA\r\n"
        "  FROM KORVA_VEN.TEMP_CERTIFICADO_AVULSA T, KORVA_VEN.PRODUTO P, KORVA_VEN.COMPOSICAO_CERTIFICADO C\r\n"
        " WHERE P.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO\r\n"
        "   AND C.SEQUENCIAL_PRODUTO(+) = T.SEQUENCIAL_PRODUTO\r\n"
        " ORDER BY T.SEQUENCIA");
    q.Open();
    db::TQuery& e = *avulsa->Q_Empresa;
    e.Close();
    e.SQL.SetText("SELECT CIDADE || ' - ' || UF DESCRICAO_CIDADE FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
    e.Open();
    for (const auto& [nome, valor] : campos) {
      ui::TComponent* c = avulsa->FindComponent(nome);
      if (auto* edit = dynamic_cast<ui::TCustomEdit*>(c)) edit->SetText(valor);
      else if (auto* memo = dynamic_cast<ui::TMemo*>(c)) memo->SetText(valor);
      else ADD_FAILURE() << "no component " << nome;
    }
    if (avulsa->RDprint1->Aberto()) avulsa->RDprint1->Abortar();
    avulsa->RDprint1->Abrir();
    fx->ClearLog();
    return avulsa;
  }
  std::string EmAvulsa(int pagina, int linha, int coluna) const {
    auto l = avulsa->RDprint1->PageLines(pagina);
    if (linha < 1 || linha > static_cast<int>(l.size())) return "";
    return core::TrimRight(core::Copy(l[linha - 1], coluna, 1000));
  }

  void TearDown() override {
    if (avulsa) {
      if (avulsa->RDprint1->Aberto()) avulsa->RDprint1->Abortar();
      avulsa->Free();
      avulsa = nullptr;
    }
    CertificadoTest::TearDown();
  }

  host::TF_CertificadoInspecaoAvulsa* avulsa = nullptr;
};

}  // namespace nftest
