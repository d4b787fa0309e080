// Decoding what the interface or an old store may send: wrong types are refused with a French message
// naming the field, codes outside their list read as their read default, null reads as unset.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "app/core/erreurs.hpp"
#include "app/core/records.hpp"

namespace merovak {
namespace {

using nlohmann::json;
using namespace nlohmann::literals;

// Reads the document into a T and writes that T out again, so a test can judge the decoding from
// the JSON alone, without naming the fields of each type.
template <class T>
json allerRetour(const json& j) {
  return json(j.get<T>());
}

// Only Erreur is turned into text. An exception of the JSON library would escape and fail the
// test, which holds the decoders to their own French messages. A document accepted by mistake
// gives the final placeholder, which matches no expected message.
std::string messageDErreur(const std::function<json(const json&)>& decoder, const json& j) {
  try {
    decoder(j);
  } catch (const Erreur& e) {
    return e.what();
  }
  return "(aucune erreur)";
}

TEST(RecordsDecodage, UnDocumentMalFormeEstRefuseEnNommantLeChamp) {
  struct Cas {
    std::function<json(const json&)> decoder;
    json document;
    std::string message;
  };
  // The path in a message is built from the outside in, with a dot before each key and list
  // positions counted from 0: a bad quantity in the second line is "lignes[1].quantite". When the
  // document itself is not an object there is no field to name, so the message has only the
  // record's kind.
  const std::vector<Cas> cas{
      {allerRetour<Devis>, R"({"lignes": [{"id": "a"}, {"id": "b", "quantite": "3"}]})"_json,
       "Devis : le champ « lignes[1].quantite » doit être un nombre."},
      {allerRetour<Materiau>, R"({"nom": 12})"_json, "Matériau : le champ « nom » doit être un texte."},
      {allerRetour<Devis>, R"({"validite_jours": 2.5})"_json,
       "Devis : le champ « validite_jours » doit être un nombre entier."},
      {allerRetour<Devis>, R"({"date_envoi": "2026-01-01"})"_json,
       "Devis : le champ « date_envoi » doit être un nombre entier."},
      {allerRetour<Ouvrage>, R"({"composants": [{"type": 3}]})"_json,
       "Ouvrage : le champ « composants[0].type » doit être un texte."},
      {allerRetour<Devis>,
       R"({"lignes": [{"ouvrage_snapshot": {"composants": [{"conditions_engin": {"accessibilite": 2}}]}}]})"_json,
       "Devis : le champ « lignes[0].ouvrage_snapshot.composants[0].conditions_engin.accessibilite » doit "
       "être "
       "un texte."},
      {allerRetour<Materiau>, R"({"tags": "sol"})"_json, "Matériau : le champ « tags » doit être une liste."},
      {allerRetour<Materiau>, R"({"tags": ["sol", 3]})"_json,
       "Matériau : le champ « tags[1] » doit être un texte."},
      {allerRetour<Devis>, R"({"client_snapshot": "Dupont"})"_json,
       "Devis : le champ « client_snapshot » doit être un objet."},
      {allerRetour<LigneDevis>, R"({"ds_saisie_directe": "true"})"_json,
       "Ligne de devis : le champ « ds_saisie_directe » doit être un booléen (true ou false)."},
      {allerRetour<FichierPlan>, R"({"bytes": "%PDF"})"_json,
       "Fichier de plan : le champ « bytes » doit être un texte en base64."},
      {allerRetour<Devis>, R"([])"_json, "Devis : un objet est attendu."},
      {allerRetour<Parametres>, R"("réglages")"_json, "Paramètres : un objet est attendu."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.document.dump());
    EXPECT_EQ(messageDErreur(c.decoder, c.document), c.message);
  }
}

TEST(RecordsDecodage, UnDocumentRefuseLaisseLEnregistrementCibleIntact) {
  Materiau m;
  m.nom = "Sable";
  // The name is valid and only the price is wrong. Decoding straight into m field by field could
  // leave "Gravier" there beside the old price, so nothing may reach the target until the whole
  // document has been read.
  EXPECT_THROW(from_json(R"({"nom": "Gravier", "prix_achat_ht": "cher"})"_json, m), Erreur);
  EXPECT_EQ(m.nom, "Sable");
}

TEST(RecordsDecodage, UnCodeHorsDeSaListePrendLaValeurDeLecture) {
  struct Cas {
    std::function<json(const json&)> decoder;
    json document;
    const char* cle;
    json attendu;  // null: the key is absent
  };
  // Two outcomes are possible. A field with a read default takes it, as "archive" becomes
  // "brouillon"; an optional one is left unset and its key disappears. "Ile-de-France" is unknown
  // because the code is spelled with a circumflex, "Île-de-France".
  const std::vector<Cas> cas{
      {allerRetour<Devis>, R"({"statut": "archive"})"_json, "statut", "brouillon"},
      {allerRetour<Devis>, R"({"saison": "mousson"})"_json, "saison", nullptr},
      {allerRetour<Devis>, R"({"region": "Bavière"})"_json, "region", nullptr},
      {allerRetour<Client>, R"({"region": "Ile-de-France"})"_json, "region", nullptr},
      {allerRetour<Client>, R"({"type_client": "vip"})"_json, "type_client", nullptr},
      {allerRetour<Engin>, R"({"famille": "grue"})"_json, "famille", "autre"},
      {allerRetour<Engin>, R"({"mode_facturation": "semaine"})"_json, "mode_facturation", "jour"},
      {allerRetour<Engin>, R"({"propriete": "leasing"})"_json, "propriete", "entreprise"},
      {allerRetour<LotTravaux>, R"({"mode": "random"})"_json, "mode", "independent"},
      {allerRetour<MesurePlan>, R"({"kind": "angle"})"_json, "kind", "length"},
      {allerRetour<MesurePlan>, R"({"unit": "km"})"_json, "unit", "m"},
      {allerRetour<PagePlan>, R"({"scale_unit": "in"})"_json, "scale_unit", "m"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.document.dump());
    // Kept non-const: operator[] on a missing key then adds a null, and the comparison fails
    // cleanly, whereas on a const object it would be undefined behaviour.
    json lu = c.decoder(c.document);
    // Absence is tested with contains, because operator[] would give null both for a missing key
    // and for one written as null.
    if (c.attendu.is_null())
      EXPECT_FALSE(lu.contains(c.cle));
    else
      EXPECT_EQ(lu[c.cle], c.attendu);
  }
}

// A component type of a newer version keeps the record readable, and is written back as it came.
TEST(RecordsDecodage, UnTypeDeComposantInconnuEstGardeTelQuel) {
  const json doc = R"({"composants": [{"type": "sous_traitance", "nom": "Électricien", "quantite": 2},
                                      {"type": "materiau", "nom": "Sable"}]})"_json;
  const Ouvrage o = doc.get<Ouvrage>();
  // Stops before the indexing below, which would read past the end of a shorter list.
  ASSERT_EQ(o.composants.size(), 2u);
  EXPECT_EQ(o.composants[0].type, TypeComposant::inconnu);
  EXPECT_EQ(o.composants[0].type_inconnu, "sous_traitance");
  EXPECT_EQ(o.composants[1].type, TypeComposant::materiau);
  EXPECT_EQ(o.composants[1].type_inconnu, std::nullopt);
  const json relu = o;
  EXPECT_EQ(relu["composants"][0]["type"], "sous_traitance");
  EXPECT_EQ(relu["composants"][1]["type"], "materiau");
  // type_inconnu exists only in memory: the original text goes back out under "type", so no extra
  // key appears in the document.
  EXPECT_FALSE(relu["composants"][0].contains("type_inconnu"));
}

TEST(RecordsDecodage, NullSeLitCommeUnChampNonRenseigne) {
  json lu = allerRetour<Devis>(R"({
    "nom_chantier": null, "tva_pct": null, "client_snapshot": null, "lignes": null,
    "pricing": {"frais_chantier_pct": null, "frais_generaux_pct": 9}
  })"_json);
  // What null becomes depends on the field: a default where there is one, no key for an optional
  // value, an empty list for a list. The same holds inside the nested pricing, where only the 9
  // remains.
  EXPECT_EQ(lu["nom_chantier"], "Chantier");
  EXPECT_FALSE(lu.contains("tva_pct"));
  EXPECT_FALSE(lu.contains("client_snapshot"));
  EXPECT_EQ(lu["lignes"], json::array());
  EXPECT_EQ(lu["pricing"], R"({"frais_generaux_pct": 9})"_json);
}

TEST(RecordsDecodage, UnEntierEcritAvecUneFractionNulleEstAccepte) {
  // 45.0 is a floating-point number in JSON yet holds a whole value, so it is accepted where 2.5
  // is refused. The timestamp is well below 2^53, so the double holds it exactly.
  Devis d = R"({"validite_jours": 45.0, "cree_le": 1767225600000.0})"_json.get<Devis>();
  EXPECT_EQ(d.validite_jours, 45);
  EXPECT_EQ(d.cree_le, 1767225600000);
}

}  // namespace
}  // namespace merovak
