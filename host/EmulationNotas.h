// Emulation of the host database's objects that the invoice browser calls:
//   KORVA.PERMISSAO_EMPRESA              1 when the session's user may work
//                                        for the company (a row of
//                                        KORVA.EMPRESAS_PERMITIDAS), else 0
//   KORVA_NFE.DESCRICAO_FORMA_EMISSAO    the description of an emission mode
//   KORVA_NFE.DESCRICAO_SITUACAO_TELAS   (SITUACAO in out, COR_LABEL out): the
//                                        caption and colour the screens give
//                                        a status filter key
//   KORVA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA, KORVA_MAT.PKG_NOTA_ENTRADA.CALCULOICMS,
//   KORVA_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_RESUMIDA (one ICMS line per
//                                        CFOP of the billing items, or one
//                                        over the product total)
//   KORVA_VEN.PKG_NOTA_SAIDA.CALCULA_PESO_B  the invoice's weights as the sum
//                                        of its billing items' weights
// KORVA_NFE.DESCRICAO_SITUACAO, which the browser calls with the kind of
// letter ("NF" document, "NS" invoice), is in EmulationEdoc.cpp.
// Registered by RegisterNotasObjects (idempotent).
#pragma once

namespace host::emulation {

void RegisterNotasObjects();

}  // namespace host::emulation
