// The invoice browser's database objects (see EmulationNotas.h).
#include "host/EmulationNotas.h"

#include "host/EmulationApoio.h"
#include "platform/db/Backend.h"
#include "platform/db/HostObjects.h"

namespace host::emulation {

namespace {

// Whether the loaded schemas hold the column (tests load only the schemas
// they need): a probe that reads no row.
bool ColunaExiste(db::Connection& sessao, const char* tabela, const char* coluna) {
  try {
    sessao.Execute(std::string("SELECT ") + coluna + " FROM " + tabela + " WHERE 1 = 0");
    return true;
  } catch (const db::EOracleError&) {
    return false;
  }
}

struct Tela {
  const char* chave;
  const char* descricao;
  const char* cor;  // a colour name or number, as the screens convert it
};

// The status filter keys of the screens: E in issue, A issued, C cancelled,
// R denied.
const Tela kTelas[] = {
    {"E", "Em Emissão", "clBlue"},
    {"A", "Emitida", "clGreen"},
    {"C", "Cancelada", "clRed"},
    {"R", "Denegada", "8388736"},
};

}  // namespace

void RegisterNotasObjects() {
  auto& h = db::HostObjects::Instance();
  h.RegisterFunction("KORVA.PERMISSAO_EMPRESA", [](db::HostCall& call) {
    core::Variant empresa = Arg(call, 0);
    if (empresa.IsNullOrEmpty()) return core::Variant(0);
    core::Variant n = Um(call.session, "SELECT COUNT(*) FROM KORVA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :E",
                         {db::Bind{"E", empresa}});
    return core::Variant(!n.IsNull() && n.AsInteger() > 0 ? 1 : 0);
  });
  // The tpEmis codes; Null for any other value.
  h.RegisterFunction("KORVA_NFE.DESCRICAO_FORMA_EMISSAO", [](db::HostCall& call) {
    core::Variant v = Arg(call, 0);
    if (v.IsNullOrEmpty()) return core::Variant::Null();
    static const std::pair<int, const char*> formas[] = {{1, "Normal"}, {2, "Contingência FS"}, {3, "SCAN"},
                                                         {4, "EPEC"},   {5, "FS-DA"},           {6, "SVC-AN"},
                                                         {7, "SVC-RS"}, {9, "Contingência off-line"}};
    int codigo = static_cast<int>(v.AsInteger());
    for (const auto& [c, d] : formas)
      if (c == codigo) return core::Variant(d);
    return core::Variant::Null();
  });
  // An unknown key raises, as the host's procedure does (no data found).
  h.RegisterProcedure("KORVA_NFE.DESCRICAO_SITUACAO_TELAS", [](db::HostCall& call) {
    std::string chave = Arg(call, 0).IsNull() ? std::string() : Arg(call, 0).AsString();
    for (const Tela& t : kTelas) {
      if (chave == t.chave) {
        if (call.args.size() > 0) call.args[0] = core::Variant(t.descricao);
        if (call.args.size() > 1) call.args[1] = core::Variant(t.cor);
        return;
      }
    }
    throw db::EOracleError(1403, "ORA-01403: no data found");
  });
  // The header editor's packages. The note validation refuses an invoice
  // that does not exist; the tax summary drops the invoice's lines and
  // writes one taxed ICMS line over its product total (an invoice without
  // one raises, as the host's package does for an invoice it cannot read).
  h.RegisterProcedure("KORVA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA", [](db::HostCall& call) {
    core::Variant n = Um(call.session, "SELECT COUNT(*) FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :S",
                         {db::Bind{"S", Arg(call, 0)}});
    if (n.IsNull() || n.AsInteger() == 0) throw db::EOracleError(20001, "ORA-20001: Nota fiscal inexistente!");
  });
  h.RegisterProcedure("KORVA_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_RESUMIDA", [](db::HostCall& call) {
    core::Variant total = Um(call.session,
                             "SELECT TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :S",
                             {db::Bind{"S", Arg(call, 0)}});
    if (total.IsNull())
      throw db::EOracleError(20002, "ORA-20002: Nota fiscal sem total de produtos!");
    std::vector<db::Bind> nota{db::Bind{"S", Arg(call, 0)}};
    // The ICMS of the billing items by CFOP, where the items carry it.
    db::StatementResult itens;
    if (ColunaExiste(call.session, "KORVA_VEN.ITEM_SAIDA_PRODUTO", "VALOR_ICMS_NFE"))
      itens = call.session.Execute(
          "SELECT CODIGO_NATUREZA_OPERACAO, SUM(NVL(BASE_CALCULO_ICMS, 0)), MAX(NVL(ALIQUOTA_ICMS_NFE, 0)), "
          "SUM(NVL(VALOR_ICMS_NFE, 0)) FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = :S "
          "AND CODIGO_NATUREZA_OPERACAO IS NOT NULL GROUP BY CODIGO_NATUREZA_OPERACAO "
          "ORDER BY CODIGO_NATUREZA_OPERACAO",
          nota);
    call.session.Execute("DELETE FROM KORVA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :S", nota);
    for (const auto& r : itens.rows) {
      std::vector<db::Bind> linha{db::Bind{"S", Arg(call, 0)}, db::Bind{"C", r[0]}, db::Bind{"B", r[1]},
                                  db::Bind{"A", r[2]}, db::Bind{"V", r[3]}};
      call.session.Execute(
          "INSERT INTO KORVA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
          "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
          "IMPOSTO_DEBITADO) VALUES (KORVA_FIS.SQ_TRIBUTACAO_SAIDA.NEXTVAL, :S, :C, 1, 1, :B, :A, :V)",
          linha);
    }
    if (!itens.rows.empty()) return;
    std::vector<db::Bind> linha{db::Bind{"S", Arg(call, 0)}, db::Bind{"T", total}};
    call.session.Execute(
        "INSERT INTO KORVA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
        "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
        "IMPOSTO_DEBITADO) VALUES (KORVA_FIS.SQ_TRIBUTACAO_SAIDA.NEXTVAL, :S, '5101', 1, 1, :T, 12, "
        "ROUND(:T * 0.12, 2))",
        linha);
  });
  // The invoice's weights from its billing items: net and gross weight
  // are the sum of the items' weights. No commit of its own.
  h.RegisterProcedure("KORVA_VEN.PKG_NOTA_SAIDA.CALCULA_PESO_B", [](db::HostCall& call) {
    std::vector<db::Bind> nota{db::Bind{"S", Arg(call, 0)}};
    call.session.Execute(
        "UPDATE KORVA_MAT.NOTA_SAIDA SET PESO_LIQUIDO = (SELECT NVL(SUM(I.PESO), 0) FROM "
        "KORVA_VEN.ITEM_SAIDA_PRODUTO I WHERE I.SEQUENCIAL_NOTA_SAIDA = :S), PESO_BRUTO = (SELECT "
        "NVL(SUM(I.PESO), 0) FROM KORVA_VEN.ITEM_SAIDA_PRODUTO I WHERE I.SEQUENCIAL_NOTA_SAIDA = :S) "
        "WHERE SEQUENCIAL_NOTA_SAIDA = :S",
        nota);
  });
  // The NF-e regeneration of the EPEC window's "Resolver" (outgoing note,
  // origin, flag): the host rebuilds the NF-e of the note from it. Here the
  // NF-e must exist (as the host's raises for a note without one) and, for
  // a billing note (origin F), takes the note's totals and weights again.
  h.RegisterProcedure("KORVA_NFE.PKG_NOTA_FISCAL.GERAR_NFE", [](db::HostCall& call) {
    std::vector<db::Bind> nota{db::Bind{"S", Arg(call, 0)}, db::Bind{"O", Arg(call, 1)}};
    core::Variant id = Um(call.session,
                          "SELECT MIN(ID_NOTA_FISCAL) FROM KORVA_NFE.NOTA_FISCAL WHERE SEQUENCIAL_NOTA = :S "
                          "AND ORIGEM = :O",
                          nota);
    if (id.IsNull())
      throw db::EOracleError(20001, "ORA-20001: NF-e da nota " + core::VarToStr(Arg(call, 0)) + " (origem " +
                                        core::VarToStr(Arg(call, 1)) + ") não encontrada!");
    if (core::VarToStr(Arg(call, 1)) != "F") return;
    std::vector<db::Bind> liga{db::Bind{"S", Arg(call, 0)}, db::Bind{"I", id}};
    call.session.Execute(
        "UPDATE KORVA_NFE.NOTA_FISCAL SET (VALOR_TOTAL, VALOR_PRODUTOS, PESO_LIQUIDO, PESO_BRUTO) = "
        "(SELECT NVL(N.VALOR_TOTAL, 0), NVL(N.TOTAL_PRODUTOS, 0), NVL(N.PESO_LIQUIDO, 0), NVL(N.PESO_BRUTO, 0) "
        "FROM KORVA_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_NOTA_SAIDA = :S) "
        "WHERE ID_NOTA_FISCAL = :I AND EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA N "
        "WHERE N.SEQUENCIAL_NOTA_SAIDA = :S)",
        liga);
  });
  // (item, origin, flag): the NF-e item of a note's item. The item must
  // exist in its origin's table; a billing item (origin F) that does not
  // raises as the host's does. The emulation keeps the NF-e items as they are.
  h.RegisterProcedure("KORVA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE", [](db::HostCall& call) {
    if (core::VarToStr(Arg(call, 1)) != "F") return;
    core::Variant n = Um(call.session,
                         "SELECT COUNT(*) FROM KORVA_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = :I",
                         {db::Bind{"I", Arg(call, 0)}});
    if (n.IsNull() || n.AsInteger() == 0)
      throw db::EOracleError(20010, "ORA-20010: Item " + core::VarToStr(Arg(call, 0)) + " da nota não encontrado!");
  });
  // The item ICMS: base = (goods - discounts + expenses) reduced by the
  // reduction rate; value = base x rate. The in-out arguments are updated
  // only when the flags ask for it.
  h.RegisterProcedure("KORVA_MAT.PKG_NOTA_ENTRADA.CALCULOICMS", [](db::HostCall& call) {
    auto num = [&](size_t i) { return Arg(call, i).IsNull() ? 0.0 : Arg(call, i).AsFloat(); };
    double descontos = num(0), mercadoria = num(1), despesas = num(3);
    double aliquota = num(7), reducao = num(8);
    bool base = num(13) == 1, valor = num(14) == 1;
    double bc = (mercadoria - descontos + despesas) * (1 - reducao / 100);
    if (call.args.size() < 16) throw db::EOracleError(6550, "ORA-06550: wrong number of arguments");
    if (base) call.args[9] = core::Variant(bc);
    if (valor) call.args[12] = core::Variant(bc * aliquota / 100);
    call.args[10] = core::Variant(descontos);
    call.args[11] = core::Variant(despesas);
  });
}

}  // namespace host::emulation
