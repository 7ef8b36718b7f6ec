// The model builders: each model's mesh refers to the compiled-in tables in place.
#include "geometry/models.h"

Mesh* modelMeshes[MODEL_COUNT] = {};

Mesh* zintBuildModel(int number, uint32_t flags)
{
    const ModelData& model = embeddedModels[number - 1];
    const float* texCoords = model.texCoords ? &model.texCoords[0][0] : nullptr;
    modelMeshes[number - 1] = zintMeshNew(&model.faces[0][0], &model.vertices[0][0], texCoords,
                                          model.vertexCount, model.faceCount, flags);
    return modelMeshes[number - 1];
}

void zintBuildModels(uint32_t flags)
{
    for (int number = 1; number <= MODEL_COUNT; number++)
        zintBuildModel(number, flags);
}
