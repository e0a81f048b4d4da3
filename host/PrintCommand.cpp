// The host's certificate print: form filling, demo data and "nfhost print".
#include "host/PrintCommand.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include "host/Demo.h"
#include "host/EmulationRuntime.h"
#include "host/HostDatabase.h"
#include "host/ModuleSession.h"
#include "host/SchemaLoader.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Text.h"
#include "platform/db/sqlite/EmbeddedDatabase.h"
#include "platform/ui/Application.h"

namespace host {

namespace {

db::Bind Valor(const char* name, core::Variant v) {
  db::Bind b;
  b.name = name;
  b.value = std::move(v);
  return b;
}

void Exec(db::Connection& s, const std::string& sql, std::vector<db::Bind> binds = {}) { s.Execute(sql, binds); }

void Abre(db::TQuery& q, const std::vector<std::string>& linhas, int empresa) {
  q.Close();
  q.SQL.BeginUpdate();
  q.SQL.Clear();
  for (const auto& l : linhas) q.SQL.Add(l);
  q.SQL.EndUpdate();
  if (q.Params().FindParam("EMPRESA")) q.ParamByName("EMPRESA").SetAsInteger(empresa);
  q.Open();
}

const char* kPedidosSelecionados = "(SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 0)";

void AplicaCampo(TF_CertificadoInspecao& form, const std::string& nome, const std::string& valor) {
  ui::TComponent* c = form.FindComponent(nome);
  if (!c) throw core::Exception("Componente desconhecido: " + nome);
  if (auto* t = dynamic_cast<TcxTimeEdit*>(c)) {
    t->SetText(valor);
  } else if (auto* d = dynamic_cast<TcxDateEdit*>(c)) {
    if (valor.empty()) d->SetText("");
    else d->SetDate(core::StrToDate(valor));
  } else if (auto* e = dynamic_cast<ui::TCustomEdit*>(c)) {
    e->SetText(valor);
  } else if (auto* m = dynamic_cast<ui::TMemo*>(c)) {
    m->SetText(core::StringReplace(valor, "\\n", "\r\n", true));
  } else if (auto* k = dynamic_cast<ui::TCheckBox*>(c)) {
    k->SetChecked(valor == "1");
  } else {
    throw core::Exception("Componente desconhecido: " + nome);
  }
}

// A printer sink that keeps the bytes (text output only), writes them to a
// file, or hands them to CUPS.
class SaidaImpressao : public print::IPrinterSink {
public:
  std::string arquivoEscp;
  std::shared_ptr<print::IPrinterSink> cups;
  void Send(const print::TRDprint& job, const std::string& bytes) override {
    if (!arquivoEscp.empty()) {
      std::ofstream f(arquivoEscp, std::ios::binary);
      if (!f) throw core::Exception("Não foi possível gravar " + arquivoEscp);
      f << bytes;
    }
    if (cups) cups->Send(job, bytes);
  }
};

}  // namespace

const std::vector<std::string>& SqlItensCertificado() {
  static const std::vector<std::string> sql = {
      "SELECT P.SEQUENCIAL_PEDIDO, PROD.SEQUENCIAL_PRODUTO, P.CODIGO_EMPRESA,",
      "       NVL(PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO) DESCRICAO,",
      "       SUM(I.PESO) PESO, SUM(I.QUANTIDADE) QUANTIDADE, PROD.NATUREZA_VOLUME,",
      "       SUM(I.QUANTIDADE) NUMERO_VOLUMES, PROD.NATUREZA_VOLUME EMBALAGEM,",
      "       NT.NOTAS,",
      "       C.NOME CONSIGNATARIO, C.CIDADE || ' - ' || C.UF DESTINO, C.ENDERECO ENDERECO_DESTINO,",
      "       E.RAZAO_SOCIAL REMETENTE, E.RAZAO_SOCIAL EMBARCADOR,",
      "       E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE, E.CIDADE,",
      "       E.ESTABELECIMENTO_ORIGEM, P.MARCA, TO_CHAR(E.SIF) SIF, TO_CHAR(E.SIF) SIF_EMPRESA, E.NOME_FANTASIA,",
      "       N.DESCRICAO_VEICULO || ' PLACA: ' || N.PLACA_VEICULO MEIO_TRANSPORTE,",
      "       N.PLACA_VEICULO, N.PLACA_VEICULO PLACAS, N.HORA_LACRE, N.NUMERO_LACRE, N.DATA_EMISSAO,",
      "       P.OBSERVACAO_CERTIFICADO, PROD.PRODUCAO_VALIDADE producao_validade_produto",
      "  FROM KORVA_MAT.NOTA_SAIDA N, KORVA_VEN.ITEM_SAIDA_PRODUTO I, KORVA_VEN.PRODUTO PROD,",
      "       KORVA_VEN.PEDIDO P, KORVA_FIN.CLIENTE C, KORVA_FIS.EMPRESA E,",
      "       (SELECT DECODE(MIN(NUMERO_NOTA), MAX(NUMERO_NOTA), TO_CHAR(MIN(NUMERO_NOTA)),",
      "                      TO_CHAR(MIN(NUMERO_NOTA)) || ' a ' || TO_CHAR(MAX(NUMERO_NOTA))) NOTAS",
      "          FROM KORVA_MAT.NOTA_SAIDA",
      "         WHERE STATUS IN ('G', 'I')",
      std::string("           AND SEQUENCIAL_PEDIDO IN ") + kPedidosSelecionados + ") NT",
      " WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA",
      "   AND PROD.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO",
      "   AND P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO",
      "   AND C.CODIGO_CLIENTE = P.CODIGO_CLIENTE",
      "   AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA",
      "   AND N.STATUS IN ('G', 'I')",
      std::string("   AND P.SEQUENCIAL_PEDIDO IN ") + kPedidosSelecionados,
      " GROUP BY P.SEQUENCIAL_PEDIDO, PROD.SEQUENCIAL_PRODUTO, P.CODIGO_EMPRESA, PROD.DESCRICAO_CERTIFICADO,",
      "          PROD.DESCRICAO, PROD.NATUREZA_VOLUME, NT.NOTAS, C.NOME, C.CIDADE, C.UF, C.ENDERECO,",
      "          E.RAZAO_SOCIAL, E.CIDADE, E.UF, E.ESTABELECIMENTO_ORIGEM, P.MARCA, E.SIF, E.NOME_FANTASIA,",
      "          N.DESCRICAO_VEICULO, N.PLACA_VEICULO, N.HORA_LACRE, N.NUMERO_LACRE, N.DATA_EMISSAO,",
      "          P.OBSERVACAO_CERTIFICADO, PROD.PRODUCAO_VALIDADE",
      " ORDER BY P.SEQUENCIAL_PEDIDO, PROD.SEQUENCIAL_PRODUTO",
  };
  return sql;
}

void PreencheCertificado(db::Connection& session, TF_CertificadoInspecao& form, const OpcoesCertificado& o) {
  std::vector<int64_t> pedidos = o.pedidos;
  if (pedidos.empty()) {
    std::vector<db::Bind> b = {Valor("EMPRESA", o.empresa)};
    auto r = session.Execute(
        "SELECT SEQUENCIAL_PEDIDO FROM KORVA_VEN.PEDIDO WHERE CODIGO_EMPRESA = :EMPRESA ORDER BY 1", b);
    for (const auto& row : r.rows) pedidos.push_back(row[0].AsInt64());
    if (pedidos.empty()) throw core::Exception("Nenhum pedido para imprimir.");
  }
  Exec(session, "DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 0");
  for (int64_t p : pedidos)
    Exec(session, "INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :N)", {Valor("N", p)});

  Abre(*form.Q_Empresa,
       {"SELECT E.RAZAO_SOCIAL NOME_EMPRESA, E.CIDADE || ' - ' || E.UF CIDADE", "  FROM KORVA_FIS.EMPRESA E",
        " WHERE E.CODIGO_EMPRESA = :EMPRESA"},
       o.empresa);
  Abre(*form.Q_Verifica_Imprime_Dados,
       {"SELECT NVL(IMPRIME_DADOS_CERTIFICADO, 0) IMPRIME_DADOS_CERTIFICADO, NVL(SOMA_FRETE_NOTA, 0) SOMA_FRETE_NOTA",
        "  FROM KORVA_VEN.PARAMETROS", " WHERE CODIGO_EMPRESA = :EMPRESA"},
       o.empresa);
  Abre(*form.Q_SIF,
       {"SELECT DISTINCT LE.CODIGO_SIF SIF",
        "  FROM KORVA_VEN.ITEM_PEDIDO IP, KORVA_VEN.ITEM_PEDIDO_LOTE IPL, KORVA_PCP.LOTE_ENTRADA LE",
        " WHERE IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO",
        "   AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE",
        std::string("   AND IP.SEQUENCIAL_PEDIDO IN ") + kPedidosSelecionados, " ORDER BY 1"},
       o.empresa);
  Abre(*form.Q_Pedidos,
       {"SELECT SEQUENCIAL_PEDIDO, OBSERVACAO_CERTIFICADO", "  FROM KORVA_VEN.PEDIDO",
        " WHERE CODIGO_EMPRESA = :EMPRESA", std::string("   AND SEQUENCIAL_PEDIDO IN ") + kPedidosSelecionados,
        " ORDER BY 1"},
       o.empresa);
  Abre(*form.Q_RelatorioFrig, SqlItensCertificado(), o.empresa);

  form.AdrockRadioGroup1->SetItemIndex(o.tipoDocumento);
  for (const auto& [nome, valor] : o.campos) AplicaCampo(form, nome, valor);

  db::TQuery& itens = *form.Q_RelatorioFrig;
  form.NumeroDocumento = o.numeroDocumento;
  form.QuantidadeItens = static_cast<int>(pedidos.size());
  form.ChecouDiversos = false;
  form.ImprimeDiversos = false;
  form.Total_Peso = form.Total_Quantidade = 0;
  for (itens.First(); !itens.Eof(); itens.Next()) {
    form.Total_Peso += itens.FieldByName("PESO").AsFloat();
    form.Total_Quantidade += itens.FieldByName("QUANTIDADE").AsFloat();
  }
  itens.First();
  form.Consignatario_Ini = itens.FieldByName("CONSIGNATARIO").AsString();
  form.Destino_Ini = itens.FieldByName("DESTINO").AsString();
  form.ConsignatarioImpresso = form.Consignatario_Ini;
  form.DestinoImpresso = form.Destino_Ini;
}

bool SemeiaCertificadosDemonstracao(db::Connection& s) {
  if (s.Execute("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO").rows[0][0].AsInt64() > 0) return false;
  // All or nothing: a run stopped halfway would leave orders that later runs
  // take for the whole seed.
  const bool propria = !s.InTransaction();
  if (propria) s.StartTransaction();
  core::ScopeGuard desfaz([&s, propria] {
    if (propria) s.Rollback();
  });
  Exec(s, "UPDATE KORVA_FIS.EMPRESA SET SIF = 1234, CIDADE = 'CAMPO GRANDE', UF = 'MS' WHERE CODIGO_EMPRESA = 1");
  // The demo's road may have written the company's sales settings already.
  if (s.Execute("UPDATE KORVA_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = 0, SOMA_FRETE_NOTA = 0 "
                "WHERE CODIGO_EMPRESA = 1")
          .rowsAffected == 0)
    Exec(s, "INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, IMPRIME_DADOS_CERTIFICADO, SOMA_FRETE_NOTA) "
            "VALUES (1, 0, 0)");
  Exec(s, "INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, NOME, UF, CIDADE, ENDERECO) "
          "VALUES (10, 'MERCADO BOA CARNE LTDA', 'SP', 'SAO PAULO', 'RUA DAS CARNES, 100')");
  const struct {
    int id;
    const char* descricao;
  } produtos[] = {{101, "CARNE BOVINA DESOSSADA CONGELADA - CONTRAFILE"},
                  {102, "CARNE BOVINA DESOSSADA CONGELADA - ALCATRA"},
                  {103, "MIUDOS BOVINOS CONGELADOS - FIGADO"}};
  for (const auto& p : produtos)
    Exec(s, "INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, DESCRICAO, COMESTIVEL, NATUREZA_VOLUME) "
            "VALUES (:P, :D, 1, 'CAIXAS')",
         {Valor("P", p.id), Valor("D", std::string(p.descricao))});
  const struct {
    int pedido, nota, numero;
  } pedidos[] = {{5001, 7001, 3501}, {5002, 7002, 3502}};
  int item = 1, lote = 1;
  for (const auto& pd : pedidos) {
    Exec(s, "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, MARCA, "
            "OBSERVACAO_CERTIFICADO) VALUES (:P, 1, 10, 'NEBRASCO', :O)",
         {Valor("P", pd.pedido), Valor("O", std::string(pd.pedido == 5001 ? "MANTER CONGELADO A -18 GRAUS" : ""))});
    Exec(s, "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, NUMERO_NOTA, "
            "SERIE, STATUS, DATA_EMISSAO, PLACA_VEICULO, DESCRICAO_VEICULO, NUMERO_LACRE, HORA_LACRE) "
            "VALUES (:N, 1, :P, :NUM, '1', 'I', TO_DATE('02/03/2026','DD/MM/YYYY'), 'ABC1D23', 'CARRETA FRIGORIFICA', "
            "'LAC-0042', '18:30')",
         {Valor("N", pd.nota), Valor("P", pd.pedido), Valor("NUM", pd.numero)});
    for (const auto& p : produtos) {
      if (pd.pedido == 5002 && p.id == 103) continue;
      double peso = 1000.0 + p.id * 10 + pd.pedido % 10;
      Exec(s, "INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
              "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (:I, :N, :P, 40, :W)",
           {Valor("I", item), Valor("N", pd.nota), Valor("P", p.id), Valor("W", peso)});
      Exec(s, "INSERT INTO KORVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
              "QUANTIDADE, PESO) VALUES (:I, :P, :PR, 40, :W)",
           {Valor("I", item), Valor("P", pd.pedido), Valor("PR", p.id), Valor("W", peso)});
      Exec(s, "INSERT INTO KORVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (:L, :I)",
           {Valor("L", item), Valor("I", item)});
      // Every line has a lot of the company's SIF and the first order one of
      // another plant's, which no stamp may touch.
      Exec(s, "INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF) "
              "VALUES (:L, :I, '1234')",
           {Valor("L", lote++), Valor("I", item)});
      if (pd.pedido == 5001)
        Exec(s, "INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_PEDIDO_LOTE, CODIGO_SIF) "
                "VALUES (:L, :I, '9999')",
             {Valor("L", lote++), Valor("I", item)});
      ++item;
    }
  }
  if (propria) s.Commit();
  desfaz.dismiss();
  return true;
}

int PrintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::string& modulePath) {
  const char* uso =
      "usage: nfhost print EXPORT [--data DIR] [--database embedded|odbc:CONNECTION] [--empresa N] [--pedido N]...\n"
      "                    [--tipo 0|1|2] [--numero N] [--set COMPONENT=TEXT]... [--text FILE] [--escp FILE]\n"
      "                    [--cups QUEUE]\n";
  if (args.empty() || args[0].rfind("--", 0) == 0) {
    err << uso;
    return 2;
  }
  std::string exportacao = args[0], dataDir, database, arquivoTexto, arquivoEscp, fila;
  OpcoesCertificado o;
  try {
    for (size_t i = 1; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (i + 1 >= args.size()) throw core::EConvertError("");
      const std::string& v = args[++i];
      if (a == "--data") dataDir = v;
      else if (a == "--database") database = v;
      else if (a == "--empresa") o.empresa = core::StrToInt(v);
      else if (a == "--pedido") o.pedidos.push_back(core::StrToInt64(v));
      else if (a == "--tipo") o.tipoDocumento = core::StrToInt(v);
      else if (a == "--numero") o.numeroDocumento = core::StrToInt(v);
      else if (a == "--text") arquivoTexto = v;
      else if (a == "--escp") arquivoEscp = v;
      else if (a == "--cups") fila = v;
      else if (a == "--set" && v.find('=') != std::string::npos) o.campos[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
      else throw core::EConvertError("");
    }
    if (o.tipoDocumento < 0 || o.tipoDocumento > 2) throw core::EConvertError("");
  } catch (const core::Exception&) {
    err << uso;
    return 2;
  }

  try {
    ImpressaoHost job;
    HostDatabase chosen = ChosenHostDatabase(database);
    if (chosen.backend == Backend::Odbc) {
      job.session = OpenHostOdbc(chosen);
      job.backend = Backend::Odbc;
    } else {
      if (dataDir.empty()) dataDir = DefaultDataDirectory();
      job.databasePath = OpenDemoDatabase(dataDir, false).path;
    }
    job.modulePath = modulePath;
    job.exportacao = exportacao;
    job.opcoes = o;
    job.arquivoTexto = arquivoTexto;
    job.arquivoEscp = arquivoEscp;
    job.fila = fila;
    return ImprimeCertificadoHost(job, out);
  } catch (const std::exception& e) {
    err << "nfhost print: " << e.what() << "\n";
    return 1;
  }
}

void PreparaBanco(db::Connection& session) {
  try {
    session.Execute("SELECT COUNT(*) FROM KORVA_VEN.PEDIDO");
  } catch (const core::Exception&) {
    // A demo database built before the order tables existed.
    LoadSchemas(session, {"KORVA_PCP", "KORVA_VEN_PEDIDOS"});
  }
  SemeiaCertificadosDemonstracao(session);
}

int ImprimeNoModulo(ModuleSession& module, const ImpressaoHost& job, std::ostream& out) {
  TF_CertificadoInspecao* form = nullptr;
  ui::Application()->CreateForm(form);
  core::ScopeGuard libera([&form] { form->Free(); });
  PreencheCertificado(module.Session(), *form, job.opcoes);
  return ImprimeFormulario(module, *form, job, out);
}

int ImprimeFormulario(ModuleSession& module, TF_CertificadoInspecao& certificado, const ImpressaoHost& job,
                      std::ostream& out) {
  auto imprime = module.Export<void (*)(TF_CertificadoInspecao**)>(job.exportacao);
  int codigo = 0;
  TF_CertificadoInspecao* form = &certificado;
  {
    auto saida = std::make_shared<SaidaImpressao>();
    saida->arquivoEscp = job.arquivoEscp;
    if (!job.fila.empty()) saida->cups = std::make_shared<print::CupsLpSink>();
    print::TRDprint* componentes[] = {form->RDprint1, form->RDprint2};
    for (auto* p : componentes) {
      p->Sink = saida;
      p->Impressora = job.fila;
      p->Titulo = job.exportacao;
      p->Abrir();
    }
    try {
      imprime(&form);
    } catch (const core::EAbort&) {
      out << "Impressão cancelada.\n";
      codigo = 1;
    }
    for (auto* p : componentes) {
      if (codigo != 0 || p->Writes().empty()) {
        p->Abortar();
        continue;
      }
      p->Fechar();
      if (job.arquivoTexto.empty()) {
        out << p->Text();
      } else {
        std::ofstream f(job.arquivoTexto, std::ios::binary);
        if (!f) throw core::Exception("Não foi possível gravar " + job.arquivoTexto);
        f << p->Text();
      }
      out << job.exportacao << ": " << p->PageCount() << " página(s) em " << p->Name << "\n";
    }
  }
  return codigo;
}

int ImprimeCertificadoHost(const ImpressaoHost& job, std::ostream& out) {
  RegisterHostObjects();
  emulation::RegisterRuntimeObjects();
  std::shared_ptr<db::Connection> session = job.session;
  if (!session) {
    db::sqlite::EmbeddedOptions eo;
    eo.path = job.databasePath;
    eo.userName = kDemoUser;
    session = db::sqlite::OpenEmbedded(eo);
    PreparaBanco(*session);
  }

  ModuleSession module(job.modulePath, session, nullptr, job.backend);
  int codigo = ImprimeNoModulo(module, job, out);
  module.Exit();
  return codigo;
}

void ImprimeDemonstracao(ModuleSession& module, std::ostream& out) {
  struct Passo {
    const char* exportacao;
    int tipo;
    int numero;
  } passos[] = {{"ex_impressao_certificado_sanitario_nebrasco", 1, 501},
                {"ex_impressao_guia_transito_nebrasco", 0, 502}};
  try {
    if (module.SessionBackend() == Backend::Embedded) PreparaBanco(module.Session());
  } catch (const std::exception& e) {
    out << "   certificate data: " << e.what() << "\n";
    return;
  }
  for (const auto& p : passos) {
    out << "-> " << p.exportacao << "\n";
    ImpressaoHost job;
    job.exportacao = p.exportacao;
    job.opcoes.tipoDocumento = p.tipo;
    job.opcoes.numeroDocumento = p.numero;
    try {
      ImprimeNoModulo(module, job, out);
    } catch (const std::exception& e) {
      out << "   raised: " << e.what() << "\n";
    }
  }
}

}  // namespace host
