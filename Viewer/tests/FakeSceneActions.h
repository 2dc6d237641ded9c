/*
 * Replaces the real scene in list view tests: requests to view a material or load files have no
 * effect beyond an entry in public vectors the test reads afterwards. The query for materials goes
 * the other way, answering from a vector the test fills beforehand.
 */
#pragma once

#include <Viewer/View/Lists/SceneActions.h>

#include <filesystem>
#include <vector>

/// Records what the lists ask of the scene; answers the selected objects'
/// materials with what the test put there.
class FakeSceneActions final : public Vistrel::Viewer::View::Lists::SceneActions {
public:
    void viewMaterial(
        const Libraries::Materials::Descriptor::MaterialDescriptorPtr& material) override
    {
        viewedMaterials.push_back(material);
    }
    void loadObjectFiles(
        const std::vector<std::filesystem::path>& files, int row, bool skipThumbnails) override
    {
        // The three load vectors grow together, so one index describes one call.
        loadedFiles.push_back(files);
        loadRows.push_back(row);
        skippedThumbnails.push_back(skipThumbnails);
    }
    Libraries::Materials::Descriptor::MaterialDescriptorListPtr
    getMaterialsOfSelectedObjects() override
    {
        // Each call builds a new list, but its descriptors are shared with the test's vector.
        return std::make_shared<
            std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>(
            selectedObjectsMaterials);
    }

    std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr> viewedMaterials;
    std::vector<std::vector<std::filesystem::path>> loadedFiles;
    std::vector<int> loadRows;
    std::vector<bool> skippedThumbnails;
    std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr> selectedObjectsMaterials;
};
