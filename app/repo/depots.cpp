/*
 * Checks, completes and stores catalogue records, quotes and plans. A catalogue record goes
 * through `verifier` for its rules, `completer` for its missing fields, then `Graphe<T>`, which
 * selects the graph calls for its kind. A quote arrives as JSON fields, is merged over the stored
 * one, checked as a typed `Devis`, numbered if needed and only then synchronised. Plan writes
 * first require a quote that exists and is not deleted. File bytes and the quote counter are
 * written directly to the database, apart from the graph commits.
 */
#include "app/repo/depots.hpp"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "app/quotes/points_conformite.hpp"
#include "app/core/controle_parametres.hpp"
#include "app/core/erreurs.hpp"
#include "app/core/horloge.hpp"
#include "app/core/identifiants.hpp"
#include "app/core/texte.hpp"
#include "app/graph/iri.hpp"
#include "app/graph/suppression.hpp"
#include "app/graph/synchronisation.hpp"
#include "app/db/app_meta.hpp"
#include "app/db/tables.hpp"
#include "app/quotes/controle.hpp"

namespace merovak::repo {

using graph::ServiceGraphe;
using nlohmann::json;

namespace {

int anneeLocale() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // `tm_year` counts from 1900, so 125 means 2025.
  return tm.tm_year + 1900;
}

// The form rules the host enforces for each kind (none for the others).
template <class T>
void verifier(const T&) {}
// For an exact match the compiler prefers these plain functions to the empty template. A new kind
// without its own overload is therefore accepted unchecked, with no compile error.
void verifier(const Engin& e) { verifierEngin(e); }
void verifier(const MaterielReutilisable& m) { verifierMaterielReutilisable(m); }
void verifier(const Materiau& m) { verifierMateriau(m); }
void verifier(const Client& c) { verifierClient(c); }
void verifier(const Ouvrage& o) { verifierOuvrage(o); }

template <class T>
void completer(T& r) {
  // An empty id and a zero date count as absent. A record that already has both keeps them, so
  // saving it again does not change its identity.
  if (r.id.empty()) r.id = nouvelIdentifiant();
  if (r.cree_le == 0) r.cree_le = maintenant();
}

// What writes and deletes each catalogue kind in the graph.
template <class T>
struct Graphe;
// The primary template is declared but not defined, so using a kind without a specialisation fails
// at compile time.
template <>
struct Graphe<Client> {
  static void ecrire(ServiceGraphe& g, const Client& c) { graph::synchroniserClientVersRdf(g, c); }
  static void supprimer(ServiceGraphe& g, const std::string& id) { graph::supprimerOrganisationDuGraphe(g, id); }
};
template <>
struct Graphe<Materiau> {
  static void ecrire(ServiceGraphe& g, const Materiau& m) { graph::synchroniserMateriauVersRdf(g, m); }
  static void supprimer(ServiceGraphe& g, const std::string& id) { graph::supprimerSujet(g, graph::iriMateriau(id)); }
};
template <>
struct Graphe<Engin> {
  static void ecrire(ServiceGraphe& g, const Engin& e) { graph::synchroniserEnginVersRdf(g, e); }
  static void supprimer(ServiceGraphe& g, const std::string& id) { graph::supprimerSujet(g, graph::iriEngin(id)); }
};
template <>
struct Graphe<MaterielReutilisable> {
  static void ecrire(ServiceGraphe& g, const MaterielReutilisable& m) { graph::synchroniserMaterielVersRdf(g, m); }
  static void supprimer(ServiceGraphe& g, const std::string& id) {
    graph::supprimerSujet(g, graph::iriMaterielReutilisable(id));
  }
};
template <>
struct Graphe<Ouvrage> {
  static void ecrire(ServiceGraphe& g, const Ouvrage& o) { graph::synchroniserOuvrageVersRdf(g, o); }
  static void supprimer(ServiceGraphe& g, const std::string& id) { graph::supprimerOuvrageDuGraphe(g, id); }
};

void exigerNonSupprime(const ServiceGraphe& g, const std::string& projetId) {
  if (g.estProjetSupprime(projetId)) throw Erreur(kMessageProjetSupprime);
}

// A plan's statements point to its quote: without one they would be an orphan that no backup restores.
void exigerDevisDuPlan(ServiceGraphe& g, const std::string& projetId) {
  // Tested first, so that a deleted quote is reported as deleted and not as missing.
  exigerNonSupprime(g, projetId);
  if (!obtenir<Devis>(g.base(), projetId)) throw Erreur("Devis introuvable : un plan appartient à un devis existant.");
}

}  // namespace

std::string prochainNumeroDevis(db::Database& db) {
  const int annee = anneeLocale();
  const std::string prefixe = "DEV-" + std::to_string(annee) + "-";
  const std::string cle = db::cleSequenceDevis(annee);
  // Reading, incrementing and storing the counter in one write transaction keeps two calls from
  // obtaining the same number.
  const std::int64_t n = db.ecrire([&](db::Connexion& cx) {
    std::int64_t compteur = db::lireMeta(cx, cle).value_or(0);
    // A zero or negative counter is treated like a missing one and rebuilt from the stored quotes.
    if (compteur <= 0) {
      compteur = 0;
      auto st = cx.prepare("SELECT numero FROM projets WHERE numero >= ? AND numero < ?");
      // The upper bound replaces the final "-" with ".", the next character in ASCII. For 2025 the
      // range runs from "DEV-2025-" up to but excluding "DEV-2025.", which covers every number
      // with that prefix.
      st.bind(1, prefixe).bind(2, prefixe.substr(0, prefixe.size() - 1) + ".");
      while (st.step()) {
        const auto numero = st.text(0);
        std::int64_t v = 0;
        const char* debut = numero.data() + prefixe.size();
        const char* fin = numero.data() + numero.size();
        auto [p, ec] = std::from_chars(debut, fin, v);
        // Only a suffix that is entirely a number counts: "DEV-2025-0012" gives 12, while
        // "DEV-2025-12b", an empty suffix or a value too large for 64 bits is ignored.
        if (ec == std::errc() && p == fin && debut != fin) compteur = std::max(compteur, v);
      }
    }
    ++compteur;
    // The counter is stored before the quote itself, so a save that fails later leaves a gap in
    // the sequence and the number is not given out again.
    db::ecrireMeta(cx, cle, compteur);
    return compteur;
  });
  std::string sequence = std::to_string(n);
  // 7 becomes "0007", while 12345 keeps its five digits.
  if (sequence.size() < 4) sequence.insert(0, 4 - sequence.size(), '0');
  return prefixe + sequence;
}

template <class T>
std::vector<T> lister(db::Database& db) {
  auto liste = db.lire([](db::Connexion& cx) { return db::lireTable<T>(cx, "nom"); });
  // The index orders by code ("Doublage" before "Démolition"); people read lists in French order.
  std::vector<std::pair<std::u32string, std::size_t>> cles;
  cles.reserve(liste.size());
  // Each key is computed once here, not at every comparison, and carries the index of its record.
  for (std::size_t i = 0; i < liste.size(); ++i) cles.emplace_back(cleTri(liste[i].nom), i);
  // Records with equal keys stay in the order the table returned them.
  std::stable_sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> tries;
  tries.reserve(liste.size());
  // Each index appears once in `cles`, so no record is moved from twice.
  for (const auto& [cle, i] : cles) tries.push_back(std::move(liste[i]));
  return tries;
}

template <class T>
std::optional<T> obtenir(db::Database& db, const std::string& id) {
  return db.lire([&](db::Connexion& cx) { return db::lireLigne<T>(cx, id); });
}

template <class T>
T enregistrer(ServiceGraphe& graphe, T record) {
  // Runs first, so a refused record is neither completed nor written.
  verifier(record);
  completer(record);
  Graphe<T>::ecrire(graphe, record);
  return record;
}

template <class T>
std::vector<T> enregistrerTous(ServiceGraphe& graphe, std::vector<T> records) {
  // The whole list is checked before anything else, so one refused record stops it all with
  // nothing written.
  for (const auto& r : records) verifier(r);
  for (auto& r : records) completer(r);
  graph::Operations ops;
  // The other branch builds its operations with the material functions, so it suits `Materiau`
  // alone. The explicit instantiations further down limit T to `Materiau` and `Ouvrage`; a third
  // kind would need its own branch.
  if constexpr (std::is_same_v<T, Ouvrage>) {
    // The operations of a work package are built from a database read, so that read and the commit
    // that depends on it are kept inside the same callback.
    graphe.aSonTour([&] {
      graphe.base().lire([&](db::Connexion& cx) {
        for (const auto& o : records) {
          auto ops1 = graph::graphOpsEcritureOuvrageCatalogue(cx, o);
          ops.insert(ops.end(), std::make_move_iterator(ops1.begin()), std::make_move_iterator(ops1.end()));
        }
      });
      graph::graphCommit(graphe, ops);
    });
  } else {
    ops.reserve(records.size());
    for (const auto& m : records)
      ops.emplace_back(std::in_place_type<graph::ReplaceResource>, graph::iriMateriau(m.id), graph::quadsMateriau(m));
    graph::graphCommit(graphe, ops);
  }
  return records;
}

template <class T>
void supprimer(ServiceGraphe& graphe, const std::string& id) {
  Graphe<T>::supprimer(graphe, id);
}

// The templates are defined in a source file, so other units can link only to the kinds
// instantiated here. A new catalogue kind needs a line in this list as well as a `Graphe`
// specialisation. `Devis` gets `obtenir` alone, since its writes go through `enregistrerDevis`.
#define MEROVAK_DEPOT(T)                                                    \
  template std::vector<T> lister<T>(db::Database&);                           \
  template std::optional<T> obtenir<T>(db::Database&, const std::string&);     \
  template T enregistrer<T>(ServiceGraphe&, T);                            \
  template void supprimer<T>(ServiceGraphe&, const std::string&);
MEROVAK_DEPOT(Client)
MEROVAK_DEPOT(Materiau)
MEROVAK_DEPOT(Engin)
MEROVAK_DEPOT(MaterielReutilisable)
MEROVAK_DEPOT(Ouvrage)
#undef MEROVAK_DEPOT
template std::optional<Devis> obtenir<Devis>(db::Database&, const std::string&);
template std::vector<Materiau> enregistrerTous<Materiau>(ServiceGraphe&, std::vector<Materiau>);
template std::vector<Ouvrage> enregistrerTous<Ouvrage>(ServiceGraphe&, std::vector<Ouvrage>);

std::vector<Devis> listerDevis(db::Database& db) {
  auto devis = db.lire([](db::Connexion& cx) { return db::lireTable<Devis>(cx, "modifie_le"); });
  std::reverse(devis.begin(), devis.end());
  return devis;
}

std::vector<Devis> listerDevisRecents(db::Database& db, std::size_t n) {
  auto devis = listerDevis(db);
  // Without this test, `resize` with a larger `n` would add empty quotes at the end. The full list
  // is read before it is cut, so `n` limits the answer and not the reading.
  if (devis.size() > n) devis.resize(n);
  return devis;
}

Devis enregistrerDevis(ServiceGraphe& graphe, const json& champs) {
  if (!champs.is_object()) throw Erreur("Le devis doit être un objet.");
  std::string id;
  // An id that is not a string is treated as missing, and a fresh one replaces it after the merge.
  if (auto it = champs.find("id"); it != champs.end() && it->is_string()) id = it->get<std::string>();
  if (!id.empty()) exigerNonSupprime(graphe, id);
  json fusion = json::object();
  if (!id.empty())
    if (auto stocke = obtenir<Devis>(graphe.base(), id)) fusion = *stocke;
  // Also true when an id was given but no quote is stored under it; the id, number and creation
  // date supplied are then accepted.
  const bool nouveau = fusion.empty();
  for (const auto& [cle, valeur] : champs.items()) {
    // Once a quote is stored, its id, number and creation date cannot be changed or cleared
    // through `champs`; such fields are skipped without an error.
    if (cle == "id" && !nouveau) continue;
    if (cle == "numero" && !nouveau) continue;
    if (cle == "cree_le" && !nouveau) continue;
    if (valeur.is_null())
      fusion.erase(cle);
    else
      fusion[cle] = valeur;
  }
  if (!fusion.contains("id") || !fusion["id"].is_string() || fusion["id"].get<std::string>().empty())
    fusion["id"] = nouvelIdentifiant();
  if (!fusion.contains("nom_chantier")) fusion["nom_chantier"] = "Nouveau chantier";
  if (!fusion.contains("statut")) fusion["statut"] = "brouillon";
  if (!fusion.contains("validite_jours")) fusion["validite_jours"] = 30;
  if (!fusion.contains("remise_globale_pct")) fusion["remise_globale_pct"] = 0;
  if (!fusion.contains("lignes")) fusion["lignes"] = json::array();
  const auto now = maintenant();
  if (!fusion.contains("cree_le")) fusion["cree_le"] = now;
  // Set on every save, whatever `champs` contained.
  fusion["modifie_le"] = now;
  Devis d;
  try {
    d = fusion.get<Devis>();
  } catch (const Erreur&) {
    throw;
  } catch (const std::exception& e) {
    throw Erreur(std::string("Devis invalide : ") + e.what());
  }
  verifierDevis(d);
  quotes::verifierArbre(d.lignes);
  if (d.conformite_points) d.conformite_points = quotes::pointsNormalises(std::move(*d.conformite_points));
  // The number is drawn after all the checks, so a refused quote does not use one up. A stored
  // quote whose number is empty also receives one here.
  if (!fusion.contains("numero") || !fusion["numero"].is_string() || fusion["numero"].get<std::string>().empty())
    d.numero = prochainNumeroDevis(graphe.base());
  graph::synchroniserProjetVersRdf(graphe, d);
  return d;
}

void supprimerDevis(ServiceGraphe& graphe, const std::string& id) {
  // An issued invoice stays tied to its quote; drafts go with it.
  std::vector<std::string> brouillons;
  // Runs before any deletion, so a refusal leaves the quote, its plans and its drafts untouched.
  graphe.base().lire([&](db::Connexion& cx) {
    auto st = cx.prepare("SELECT id, statut FROM factures WHERE projet_id = ?");
    st.bind(1, id);
    while (st.step()) {
      if (st.text(1) != "brouillon")
        throw Erreur("Ce devis a des factures émises : il ne peut pas être supprimé.");
      brouillons.push_back(st.text(0));
    }
  });
  graph::Operations ops;
  for (const auto& b : brouillons) ops.push_back(graph::DeleteSubject{graph::iriFacture(b)});
  // The drafts go in a commit of their own, so they stay deleted if a later step fails.
  graph::graphCommit(graphe, ops);
  const auto plans = graph::supprimerProjetDuGraphe(graphe, id);
  // Their files have no other owner.
  graphe.base().ecrire([&](db::Connexion& cx) {
    // Files are stored under the id of their plan, as `attacherPdf` does, so the ids returned by
    // the graph deletion are enough to find them. The statement is prepared once and must be reset
    // before it is bound again.
    auto st = cx.prepare("DELETE FROM drawing_blobs WHERE id = ?");
    for (const auto& p : plans) {
      st.bind(1, p);
      st.run();
      st.reset();
    }
  });
}

std::optional<Plan> obtenirPlan(db::Database& db, const std::string& id) {
  return db.lire([&](db::Connexion& cx) { return db::lireLigne<Plan>(cx, id); });
}

Plan planPourProjet(ServiceGraphe& graphe, const std::string& projetId) {
  exigerDevisDuPlan(graphe, projetId);
  auto premier = graphe.base().lire([&](db::Connexion& cx) -> std::optional<Plan> {
    // Ordering by id makes repeated calls return the same plan when a quote has several.
    auto st = cx.prepare("SELECT doc FROM drawing_documents WHERE projet_id = ? ORDER BY id LIMIT 1");
    st.bind(1, projetId);
    if (!st.step()) return std::nullopt;
    return json::parse(st.text(0)).get<Plan>();
  });
  if (premier) return *premier;
  // With no plan stored, an empty one is created and saved, so this call can write even though it
  // reads like a lookup.
  Plan p;
  p.id = nouvelIdentifiant();
  p.projet_id = projetId;
  p.file_name = "Plan";
  p.page_count = 0;
  p.cree_le = p.modifie_le = maintenant();
  graph::synchroniserDrawingVersRdf(graphe, p);
  return p;
}

Plan enregistrerPlan(ServiceGraphe& graphe, Plan plan) {
  exigerDevisDuPlan(graphe, plan.projet_id);
  if (plan.id.empty()) plan.id = nouvelIdentifiant();
  plan.modifie_le = maintenant();
  if (plan.cree_le == 0) plan.cree_le = plan.modifie_le;
  graph::synchroniserDrawingVersRdf(graphe, plan);
  return plan;
}

Plan attacherPdf(ServiceGraphe& graphe, Plan plan, const FichierJoint& fichier) {
  exigerDevisDuPlan(graphe, plan.projet_id);
  // The id must be settled before the file is stored, because it is the key of the file's row and
  // becomes `blob_key`.
  if (plan.id.empty()) plan.id = nouvelIdentifiant();
  // The bytes are written before the plan is synchronised, so a failure here leaves the stored
  // plan as it was, with no reference to a file that does not exist.
  graphe.base().ecrire([&](db::Connexion& cx) {
    auto st = cx.prepare("INSERT OR REPLACE INTO drawing_blobs (id, mime, bytes, cree_le) VALUES (?, ?, ?, ?)");
    st.bind(1, plan.id).bind(2, fichier.mime.value_or("application/pdf"));
    st.bindBlob(3, fichier.bytes).bind(4, maintenant());
    st.run();
  });
  plan.file_name = fichier.file_name;
  plan.page_count = fichier.page_count;
  plan.blob_key = plan.id;
  plan.pages.clear();
  plan.modifie_le = maintenant();
  graph::synchroniserDrawingVersRdf(graphe, plan);
  return plan;
}

std::optional<FichierPlan> lireFichierPlan(db::Database& db, const std::string& id) {
  return db.lire([&](db::Connexion& cx) -> std::optional<FichierPlan> {
    auto st = cx.prepare("SELECT mime, bytes, cree_le FROM drawing_blobs WHERE id = ?");
    st.bind(1, id);
    // A plan without a stored file gives no result, not an error.
    if (!st.step()) return std::nullopt;
    return FichierPlan{id, st.text(0), st.blob(1), st.int64(2)};
  });
}

}  // namespace merovak::repo
