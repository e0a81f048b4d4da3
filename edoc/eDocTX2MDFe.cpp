// The manifest's (MDF-e) TX2 text: its batch head and header row, then the
// fourteen groups in the layout's order (the documents carried nested per
// unloading town, the insurance registration numbers per insurance), with
// the switches of the technical notes in force; the stored copy of the text.
#include <functional>

#include "edoc/HashCSRT.h"
#include "edoc/TX2.h"
#include "edoc/TX2MDFeSql.h"
#include "edoc/eDoc.h"
#include "platform/core/Text.h"
#include "runtime/ConsultasLocais.h"
#include "runtime/Library.h"

namespace nf::edoc {

namespace {

// The technical notes' switches of one manifest (1 in force, 0 not).
struct TNotas {
  // Kept as integers because they are bound as query parameters. The default 0 means not in force.
  int nt2021001 = 0, nt2021002 = 0, nt2022001 = 0;
};

// A group query opened for the manifest: ID_MDFE, the switches it declares,
// and `mais` (may be empty) for its own parameters.
void AbreGrupo(db::TQuery& q, const char* nome, const std::string& sql, double id, const TNotas& notas,
               const std::function<void(db::TQuery&)>& mais = nullptr) {
  // The shared values are bound only where a query declares them, so one helper serves queries
  // with different switches. `mais` runs after them, and an empty one is skipped.
  consulta::Abre(q, nome, sql, [&](db::TQuery& c) {
    consulta::LigaSeDeclarado(c, "ID_MDFE", core::Variant(id));
    consulta::LigaSeDeclarado(c, "NT_2021_001", core::Variant(notas.nt2021001));
    consulta::LigaSeDeclarado(c, "NT_2021_002", core::Variant(notas.nt2021002));
    consulta::LigaSeDeclarado(c, "NT_2022_001", core::Variant(notas.nt2022001));
    if (mais) mais(c);
  });
}

// Each row: the opening command, its lines, `dentro` (may be empty), the closing command.
void Grupos(core::TStringList& linhas, db::TQuery& q, const std::string& abre, const std::string& fecha,
            const std::function<void(db::TQuery&)>& dentro = nullptr) {
  // `dentro` runs while q is still on the row and before the closing command, so it can read that
  // row's fields and what it adds is nested in the group. It must not move q, since the loop does
  // that itself.
  for (; !q.Eof(); q.Next()) {
    linhas.Add(abre);
    adicionarTagsTX2(linhas, q);
    if (dentro) dentro(q);
    linhas.Add(fecha);
  }
}

// One group as a table row: its query, its commands.
struct TGrupoMDFe {
  const char* nome;
  // A pointer to the function that returns the SQL, called only when the group is written, so the
  // static tables can be built without it.
  const std::string& (*sql)();
  // Both commands are spelled out because their letter case varies (incluirlacres,
  // INCLUIRINFCIOT), so they can't be built from one group name.
  const char* abre;
  const char* fecha;
};

}  // namespace

// The hash and the switches come first because the queries take them as parameters. A missing key
// raises before the list is cleared, so mdfe.MDFe then still holds its earlier text.
void TF_eDoc::montarTX2MDFe(TMDFe& mdfe, int64_t numeroLote) {
  const double id = mdfe.id_mdfe;
  core::Variant hash = core::Variant::Null();
  if (ParametrosEmpresa().envia_hash_resp_tecnico == 1) {
    std::string chave = core::Trim(consulta::Texto(consulta::Valor(
        "Q_ChaveMDFe", "SELECT CHAVE_ACESSO FROM KORVA_FIS.MDFE WHERE ID_MDFE = :ID_MDFE",
        [&](db::TQuery& q) { q.ParamByName("ID_MDFE").SetAsFloat(id); })));
    if (!chave.empty()) hash = core::Variant(hashCSRT(CSRTConfigurado(), chave));
  }
  TNotas notas;
  // The notes are asked about once per manifest, so all of its groups are built from the same
  // answers.
  notas.nt2021001 = notaTecnicaVigente("2021.001", 1.01, id) ? 1 : 0;
  notas.nt2021002 = notaTecnicaVigente("2021.002", 1.02, id) ? 1 : 0;
  notas.nt2022001 = notaTecnicaVigente("2022.001", 1, id) ? 1 : 0;

  db::TQuery tags;
  consulta::Abre(tags, "Q_TagsMDFe", sqlmdfe::Q_TagsMDFe(), [&](db::TQuery& q) {
    q.ParamByName("ID_MDFE").SetAsFloat(id);
    if (hash.IsNull())
      q.ParamByName("hashCSRT").Clear();
    else
      q.ParamByName("hashCSRT").SetAsString(hash.AsString());
  });
  // The prefix in ID_3 has four letters here, one more than on a CT-e, so the 44 digits of the key
  // start at the fifth character.
  const std::string chave = tags.IsEmpty() ? std::string() : core::Copy(tags.FieldByName("ID_3").AsString(), 5, 44);
  if (core::Trim(chave).empty()) throw core::Exception("Atenção! A Chave de acesso não foi gerada corretamente!");
  mdfe.chave_acesso = chave;

  // A reference, so the lines added through l go straight into the manifest's own text.
  core::TStringList& l = mdfe.MDFe;
  l.Clear();
  // The batch number, the version and the header tags share this one group; the other groups are
  // added after its closing line.
  l.Add("incluirenviMDFe");
  l.Add("idLote=" + std::to_string(numeroLote));
  l.Add("versao=3.00");
  adicionarTagsTX2(l, tags);
  l.Add("salvarenviMDFe");

  // Each call opens a query of its own, so a nested group never disturbs the outer one. A group
  // without rows adds no lines.
  auto grupo = [&](const TGrupoMDFe& g, const std::function<void(db::TQuery&)>& dentro = nullptr) {
    db::TQuery q;
    AbreGrupo(q, g.nome, g.sql(), id, notas);
    Grupos(l, q, g.abre, g.fecha, dentro);
  };
  grupo({"Q_TagsMDFeMunicipioCarregamento", sqlmdfe::Q_TagsMDFeMunicipioCarregamento, "incluirinfMunCarrega",
         "salvarinfMunCarrega"});
  grupo({"Q_TagsMDFePercurso", sqlmdfe::Q_TagsMDFePercurso, "incluirinfPercurso", "salvarinfPercurso"});
  // The documents carried, per unloading town.
  static const TGrupoMDFe kDocumentos[] = {
      {"Q_TagsMDFeCTe", sqlmdfe::Q_TagsMDFeCTe, "incluirinfCTe", "salvarinfCTe"},
      {"Q_TagsMDFeCT", sqlmdfe::Q_TagsMDFeCT, "incluirinfCT", "salvarinfCT"},
      {"Q_TagsMDFeNFe", sqlmdfe::Q_TagsMDFeNFe, "incluirinfNFe", "salvarinfNFe"},
      {"Q_TagsMDFeNF", sqlmdfe::Q_TagsMDFeNF, "incluirinfNF", "salvarinfNF"},
  };
  grupo({"Q_TagsMunicipioDescarga", sqlmdfe::Q_TagsMunicipioDescarga, "incluirinfMunDescarga",
         "salvarinfMunDescarga"},
        [&](db::TQuery& municipio) {
          // The town code is read once from the current row and limits each document query to that
          // town. Three towns mean twelve document queries, and a town without documents still
          // gets its opening and closing lines.
          const core::Variant ibge = municipio.FieldByName("cMunDescarga_46").Value();
          for (const TGrupoMDFe& d : kDocumentos) {
            db::TQuery q;
            AbreGrupo(q, d.nome, d.sql(), id, notas,
                      [&](db::TQuery& c) { c.ParamByName("CODIGO_MUNICIPIO_IBGE").SetValue(ibge); });
            Grupos(l, q, d.abre, d.fecha);
          }
        });
  // The groups are written in the order of the rows, so a new group must be inserted at its place
  // in the layout.
  static const TGrupoMDFe kRodoviario[] = {
      {"Q_TagsMDFeLacre", sqlmdfe::Q_TagsMDFeLacre, "incluirlacres", "salvarlacres"},
      {"Q_TagsMDFeModalRodoviario", sqlmdfe::Q_TagsMDFeModalRodoviario, "incluirRodo", "salvarRodo"},
      {"Q_TagsMDFeCiotRodoviario", sqlmdfe::Q_TagsMDFeCiotRodoviario, "INCLUIRINFCIOT", "SALVARINFCIOT"},
      {"Q_TagsMDFeCondutor", sqlmdfe::Q_TagsMDFeCondutor, "incluircondutor", "salvarcondutor"},
      {"Q_TagsMDFeReboque", sqlmdfe::Q_TagsMDFeReboque, "incluirveicReboque", "salvarveicReboque"},
      {"Q_TagsMDFeValePedagio", sqlmdfe::Q_TagsMDFeValePedagio, "incluirdisp", "salvardisp"},
      {"Q_TagsMDFeContratante", sqlmdfe::Q_TagsMDFeContratante, "INCLUIRINFCONTRATANTE", "SALVARINFCONTRATANTE"},
  };
  for (const TGrupoMDFe& g : kRodoviario) grupo(g);
  grupo({"Q_TagsMDFeSeguro", sqlmdfe::Q_TagsMDFeSeguro, "incluirseg", "salvarseg"}, [&](db::TQuery& seguro) {
    db::TQuery q;
    AbreGrupo(q, "Q_TagsMDFeAverbacao", sqlmdfe::Q_TagsMDFeAverbacao(), id, notas, [&](db::TQuery& c) {
      // Ties the registration numbers to the insurance being written, so Q_TagsMDFeSeguro must
      // select ID_MDFE_SEGURO.
      c.ParamByName("ID_MDFE_SEGURO").SetValue(seguro.FieldByName("ID_MDFE_SEGURO").Value());
    });
    Grupos(l, q, "INCLUIRNAVER", "SALVARNAVER");
  });
  // Kept apart from kRodoviario because the insurance group, which needs nested lines, has to be
  // written between the two.
  static const TGrupoMDFe kPagamento[] = {
      {"Q_TagsMDFeInfPag", sqlmdfe::Q_TagsMDFeInfPag, "incluirinfPag", "salvarinfPag"},
      {"Q_TagsMDFeComp", sqlmdfe::Q_TagsMDFeComp, "incluirComp", "salvarComp"},
      {"Q_TagsMDFeInfPrazo", sqlmdfe::Q_TagsMDFeInfPrazo, "incluirinfPrazo", "salvarinfPrazo"},
  };
  for (const TGrupoMDFe& g : kPagamento) grupo(g);
  tags.Close();
  gravarTX2MDFe(mdfe);
}

void TF_eDoc::gravarTX2MDFe(const TMDFe& mdfe) {
  // Storing the copy never fails the send.
  try {
    db::TQuery q;
    // As with the CT-e's copy, the block's COMMIT also commits whatever else is pending in the
    // session.
    consulta::Prepara(q, "Q_GravarTX2MDFe",
                      "BEGIN\n"
                      "  UPDATE KORVA_FIS.MDFE SET ARQUIVO_TX2 = :ARQUIVO_TX2 WHERE ID_MDFE = :ID_MDFE;\n"
                      "  COMMIT;\n"
                      "END;");
    q.ParamByName("ARQUIVO_TX2").SetAsString(TextoTX2(mdfe.MDFe));
    q.ParamByName("ID_MDFE").SetAsFloat(mdfe.id_mdfe);
    q.ExecSQL();
  } catch (const core::EAbort&) {
    // Only an abort leaves this method; other database errors end in the empty handler below.
    throw;
  } catch (const std::exception&) {
  }
}

}  // namespace nf::edoc
